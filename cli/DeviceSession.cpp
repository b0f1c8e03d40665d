#include "cli/DeviceSession.h"

#include "platform/Clock.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace {
volatile std::sig_atomic_t interruptFlag = 0;
void onInterrupt(int) { interruptFlag = 1; }
} // namespace

bool interrupted() { return interruptFlag != 0; }

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

DeviceSession::DeviceSession(const LineOptions& line)
    : line_(line), trace_(stderr, monotonicMillisPrecise()), document_(profile_) {}

DeviceSession::~DeviceSession() { record().disconnect(); }

bool DeviceSession::connect() {
    DeviceRecord& device = record();
    device.modbusAddress = static_cast<std::uint8_t>(line_.address);
    device.port.setLineSettings(line_.comNumber, line_.speedIndex);
    device.port.setDevicePath(line_.devicePath);
    if (line_.trace)
        device.port.setTraceSink(trace_.sink());
    if (!device.connect())
        return false;
    device.setLinkState(1);
    return true;
}

bool DeviceSession::readParameter(int number) { return record().readParameter(number); }

bool DeviceSession::waitForFreshPoll(int timeoutMs) {
    const DeviceValues before = record().values();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline && !interrupted()) {
        const DeviceValues now = record().values();
        if (now.linkState == 0)
            return false;
        if (now.stateReplies != before.stateReplies && now.analogReplies != before.analogReplies)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
