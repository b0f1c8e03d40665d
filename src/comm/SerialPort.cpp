#include "comm/SerialPort.h"

#include "comm/PortReader.h"
#include "comm/PortWriter.h"
#include "comm/TransactionScheduler.h"
#include "platform/LineDiagnosis.h"
#include "platform/PortNames.h"
#include "platform/UsbLatency.h"
#include "platform/UserPrompts.h"

#include <mutex>
#include <set>

namespace {
constexpr int kBaudRates[kSpeedCount] = {9600, 19200, 38400, 57600, 115200};
constexpr int kStopRetryMs = 1000;

int clampPortNumber(int portNumber) { return portNumber >= 1 && portNumber <= 30 ? portNumber : kDefaultPortNumber; }
int clampSpeedIndex(int speedIndex) {
    return speedIndex >= 0 && speedIndex < kSpeedCount ? speedIndex : kDefaultSpeedIndex;
}
} // namespace

SerialPort::SerialPort(int portNumber, int speedIndex)
    : portNumber_(clampPortNumber(portNumber)), speedIndex_(clampSpeedIndex(speedIndex)) {}

SerialPort::~SerialPort() { closePort(); }

int SerialPort::baudForIndex(int speedIndex) { return kBaudRates[clampSpeedIndex(speedIndex)]; }

int SerialPort::speedIndexForBaud(int baud) {
    for (int index = 0; index < kSpeedCount; ++index)
        if (kBaudRates[index] == baud)
            return index;
    return -1;
}

void SerialPort::setLineSettings(int portNumber, int speedIndex) {
    portNumber_ = clampPortNumber(portNumber);
    speedIndex_ = clampSpeedIndex(speedIndex);
}

void SerialPort::setDevicePath(std::string path) { devicePath_ = std::move(path); }

std::string SerialPort::portName() const { return comPortName(portNumber()); }

std::string SerialPort::resolvedDevicePath() const {
    return devicePath_.empty() ? resolvePortName(portNumber()) : devicePath_;
}

// The name the open-error message shows: COMn, or the path given instead.
std::string SerialPort::shownName() const { return devicePath_.empty() ? portName() : devicePath_; }

bool SerialPort::openPort() {
    if (isOpen()) {
        prompts().showMessage({"Порт уже подключен!", "", MessageIcon::Warning, MessageButtons::Ok, ""});
        return true;
    }
    lastOpenError_ = context_.line.open(resolvedDevicePath(), baudRate());
    if (lastOpenError_.kind != SerialErrorKind::None) {
        reportOpenError();
        return false;
    }
    context_.line.requestLowLatency();
    warnAboutLatency();
    startWorkers();
    return true;
}

namespace {
std::string permissionAdvice(const LineDiagnosis& line) {
    const std::string group = line.exists ? line.group : "dialout";
    if (line.exists && (line.mode & 060) != 060)
        return "Права устройства " + modeText(line) + " не дают группе " + group + " читать и писать.";
    if (line.standing == GroupStanding::JoinedNotActive)
        return "Пользователь добавлен в группу " + group + " после входа в систему: войдите в систему заново.";
    return "Добавьте пользователя в группу " + group + " (sudo usermod -aG " + group +
           " $USER) и войдите в систему заново.";
}

// "Порт занят: 1234 (minicom). " or nothing when no holder is seen.
std::string holdersText(const LineDiagnosis& line) {
    std::string text;
    for (const LineHolder& holder : line.holders)
        text += (text.empty() ? "Порт занят: " : ", ") + std::to_string(holder.pid) + " (" + holder.command + ")";
    return text.empty() ? text : text + ".\n";
}
} // namespace

// What the user can do about an open error, in the message's detail text;
// for a refused or busy line from what the system says about it.
std::string SerialPort::openErrorAdvice() const {
    if (std::string advice = systemOpenErrorAdvice(lastOpenError_); !advice.empty())
        return advice;
    const auto line = [this] { return diagnoseLine(lastOpenError_.devicePath); };
    switch (lastOpenError_.kind) {
    case SerialErrorKind::NotFound:
        return "Подключите адаптер или свяжите " + portName() + " с устройством ссылкой:\n  ln -sf /dev/ttyUSB0 \"" +
               portMappingLink(portNumber()) + "\"";
    case SerialErrorKind::Permission:
        return permissionAdvice(line());
    case SerialErrorKind::Busy:
        return holdersText(line()) +
               "Отключите устройство или закройте программу, которая использует этот порт, или выберите другой порт.";
    default:
        return {};
    }
}

void SerialPort::reportOpenError() {
    std::string detail = lastOpenError_.detail();
    const std::string advice = openErrorAdvice();
    if (!advice.empty())
        detail += "\n" + advice;
    prompts().showMessage({"Ошибка открытия порта " + shownName(), "", MessageIcon::Error, MessageButtons::Ok, detail});
}

// Once per line and run: reconnecting through the same adapter does not nag.
bool SerialPort::firstLatencyWarning(const std::string& ttyName) {
    static std::mutex lock;
    static std::set<std::string> warned;
    std::lock_guard guard(lock);
    return warned.insert(ttyName).second;
}

void SerialPort::warnAboutLatency() {
    const std::string ttyName = ttyNameOf(resolvedDevicePath());
    const auto warning = latencyWarning(kSysClassTty, ttyName);
    if (warning && firstLatencyWarning(ttyName))
        prompts().showMessage(
            {warning->text, "Предупреждение", MessageIcon::Warning, MessageButtons::Ok, warning->detail});
}

void SerialPort::startWorkers() {
    // A stop or hand-over left set by the previous session must not end or
    // confuse the new workers.
    context_.events.resetAll();
    context_.lists.setPortOpen(true);
    context_.lineLost = false;
    context_.open = true;
    scheduler_.start([this] { TransactionScheduler(context_).run(); });
    writer_.start([this] { PortWriter(context_).run(); });
    reader_.start([this] { PortReader(context_).run(); });
}

bool SerialPort::closePort() {
    scheduler_.stop(context_.events.stopScheduler, kStopRetryMs);
    reader_.stop(context_.events.stopReader, kStopRetryMs);
    writer_.stop(context_.events.stopWriter, kStopRetryMs);
    context_.open = false;
    context_.line.close();
    context_.lists.setPortOpen(false);
    return true;
}
