/*
 * Connects one relay and offers waits that a signal can cut short. The constructor copies the line
 * options, connect() applies them to the document's first device, and the destructor disconnects
 * it. Waiting polls the device's reply counters instead of being notified. The interrupt flag is
 * shared by the whole process, and the waits see it only after installInterruptHandler() has run.
 */
#include "cli/DeviceSession.h"

#include "platform/Clock.h"
#include "platform/InterruptHandler.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {
// sig_atomic_t is a type that a signal handler may write. Nothing here clears the flag, so after
// one interrupt later sleeps return false at once.
volatile std::sig_atomic_t interruptFlag = 0;
void onInterrupt() { interruptFlag = 1; }
} // namespace

bool interrupted() { return interruptFlag != 0; }

// The static local is built on the first call; further calls do nothing.
void installInterruptHandler() {
    // For the rest of the program.
    static const InterruptHandler handler(onInterrupt, true);
}

DeviceSession::DeviceSession(const LineOptions& line)
    : line_(line), trace_(stderr, monotonicMillisPrecise()), document_(profile_) {}

DeviceSession::~DeviceSession() { record().disconnect(); }

bool DeviceSession::connect() {
    DeviceRecord& device = record();
    device.modbusAddress = static_cast<std::uint8_t>(line_.address);
    // The sink goes in before connect(), so that the first exchange is traced too.
    if (line_.trace)
        device.setTraceSink(trace_.sink());
    return device.connect({line_.comNumber, line_.speedIndex, line_.devicePath});
}

bool DeviceSession::readParameter(int number) { return record().readParameter(number); }

PollWait DeviceSession::waitForFreshPoll(int timeoutMs) {
    const DeviceValues before = record().values();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const DeviceValues now = record().values();
        // Both counters must have moved since the call: a new state reply with an old analog reply
        // keeps waiting. This test comes first, so fresh data wins over a lost link, an interrupt
        // or a passed deadline.
        if (now.stateReplies != before.stateReplies && now.analogReplies != before.analogReplies)
            return PollWait::Fresh;
        if (now.linkState == 0)
            return PollWait::LinkLost;
        if (interrupted())
            return PollWait::Interrupted;
        if (std::chrono::steady_clock::now() >= deadline)
            return PollWait::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

const char* pollFailureText(PollWait wait) {
    return wait == PollWait::LinkLost ? "no state and analog reply (the relay does not answer)"
                                      : "no state and analog reply within 3 s";
}

// Sleeps in slices of at most 20 ms, which bounds how late an interrupt is noticed.
bool sleepUnlessInterrupted(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!interrupted()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)));
    }
    return false;
}
