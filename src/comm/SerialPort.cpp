/*
 * Opens and closes the line and runs the three worker threads around it, which share one
 * PortContext with the line, the signals, the lists and the open flag. openPort brings up the
 * line, shows its messages and starts the workers last; closePort ends the threads before it
 * touches what they use. Port number and speed index are clamped before they are stored, so the
 * rest of the code uses them unchecked.
 */
#include "comm/SerialPort.h"

#include "comm/PortReader.h"
#include "comm/PortWriter.h"
#include "comm/TransactionScheduler.h"
#include "platform/OpenErrorMessage.h"
#include "platform/PortNames.h"
#include "platform/UsbLatency.h"
#include "platform/UserPrompts.h"

#include <mutex>
#include <set>

namespace {
constexpr int kBaudRates[kSpeedCount] = {9600, 19200, 38400, 57600, 115200};
constexpr int kStopRetryMs = 1000;

int clampPortNumber(int portNumber) { return portNumber >= 1 && portNumber <= 30 ? portNumber : kDefaultPortNumber; }
// Keeps the table lookup in range: index 7 becomes 3, which is 57600 baud.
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
    // Check for -1 before passing the result on: baudForIndex would clamp it to index 3 and answer
    // 57600.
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
    // Overwritten by each attempt, so a successful open also clears the error of an earlier one.
    lastOpenError_ = context_.line.open(resolvedDevicePath(), baudRate());
    if (lastOpenError_.kind != SerialErrorKind::None) {
        reportOpenError();
        return false;
    }
    context_.line.requestLowLatency();
    // Shown before the workers start, so isOpen is still false and no request goes out until the
    // message call has returned.
    warnAboutLatency();
    startWorkers();
    return true;
}

void SerialPort::reportOpenError() {
    const OpenErrorMessage message = openErrorMessage(lastOpenError_, portNumber(), shownName());
    prompts().showMessage({message.text, "", MessageIcon::Error, MessageButtons::Ok, message.detail});
}

// Once per line and run: reconnecting through the same adapter does not nag.
bool SerialPort::firstLatencyWarning(const std::string& ttyName) {
    static std::mutex lock;
    static std::set<std::string> warned;
    std::lock_guard guard(lock);
    // insert reports whether the name was new, so the test and the marking are one step under the
    // lock. The set is shared by all ports of the process.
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
    // The lists and flags are set before any thread runs: the scheduler only polls while open is
    // false, and the writer skips the transfer.
    context_.lists.setPortOpen(true);
    context_.lineLost = false;
    context_.open = true;
    scheduler_.start([this] { TransactionScheduler(context_).run(); });
    writer_.start([this] { PortWriter(context_).run(); });
    reader_.start([this] { PortReader(context_).run(); });
}

bool SerialPort::closePort() {
    // The scheduler goes first because it hands work to the other two; its own waits also watch
    // stopScheduler, so it need not wait for their report. The line is closed only once no worker
    // can still be using it.
    scheduler_.stop(context_.events.stopScheduler, kStopRetryMs);
    reader_.stop(context_.events.stopReader, kStopRetryMs);
    writer_.stop(context_.events.stopWriter, kStopRetryMs);
    context_.open = false;
    context_.line.close();
    // Last, as it clears the current transaction that the writer looks up, and releases the
    // threads blocked in waitUntilNotPending.
    context_.lists.setPortOpen(false);
    return true;
}
