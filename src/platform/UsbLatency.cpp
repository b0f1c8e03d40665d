/*
 * Asks a serial driver for low latency and finds adapters whose latency timer is too long. The
 * check goes from a device path to the kernel's tty name, from there to the latency_timer file in
 * sysfs, and ends in a warning with the command that lowers the value. A missing or unreadable
 * timer gives no warning.
 */
#include "platform/UsbLatency.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

bool requestLowLatency(int fd) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0)
        return false;
    // The driver's present settings are read first and written back with one flag added, so the
    // others stay as they were.
    info.flags |= ASYNC_LOW_LATENCY;
    return ioctl(fd, TIOCSSERIAL, &info) == 0;
}

std::string ttyNameOf(const std::string& devicePath) {
    char resolved[PATH_MAX];
    if (!realpath(devicePath.c_str(), resolved))
        return {};
    const std::string path(resolved);
    return path.substr(path.find_last_of('/') + 1);
}

namespace {
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<int> readSmallInteger(const std::string& path) {
    std::ifstream in(path);
    long value = -1;
    // Values outside 0..1000 count as unreadable.
    if (!(in >> value) || value < 0 || value > 1000)
        return std::nullopt;
    return static_cast<int>(value);
}
} // namespace

std::string latencyTimerPath(const std::string& sysClassTty, const std::string& ttyName) {
    // A slash in the name would lead out of the tty's own directory.
    if (ttyName.empty() || ttyName.find('/') != std::string::npos)
        return {};
    const std::string device = sysClassTty + "/" + ttyName + "/device";
    // "device" is a link in sysfs, so ".." after it means the parent of the directory it leads to,
    // not the tty's directory.
    for (const std::string& candidate : {device + "/latency_timer", device + "/../latency_timer"})
        if (isRegularFile(candidate))
            return candidate;
    return {};
}

std::optional<LatencyWarning> latencyWarning(const std::string& sysClassTty, const std::string& ttyName) {
    const std::string path = latencyTimerPath(sysClassTty, ttyName);
    if (path.empty())
        return std::nullopt;
    const std::optional<int> timer = readSmallInteger(path);
    // The limit itself is accepted: 4 passes, 5 is reported.
    if (!timer || *timer <= kMaxLatencyTimerMs)
        return std::nullopt;
    LatencyWarning warning;
    warning.text = "Таймер задержки USB-адаптера " + ttyName + " равен " + std::to_string(*timer) +
                   " мс: ответы устройства будут запаздывать и разрываться.";
    warning.detail = "Установите 1 мс командой от имени root: echo 1 > " + path +
                     "\nили постоянно, правилом udev: ACTION==\"add\", SUBSYSTEM==\"usb-serial\", "
                     "ATTR{latency_timer}=\"1\"";
    return warning;
}
