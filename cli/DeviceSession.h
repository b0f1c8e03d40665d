// One device of a document, connected on the line the command's options name:
// what every zeltctl subcommand that talks to a relay starts with.
#pragma once

#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/LineTrace.h"
#include "model/CZELTConfigurationDoc.h"
#include "platform/Profile.h"

#include <memory>

inline constexpr int kFreshPollTimeoutMs = 3000;

// How waiting for a fresh poll ended.
enum class PollWait { Fresh, LinkLost, TimedOut, Interrupted };
// Why a wait that ended without a fresh poll is a failure: "no state and
// analog reply within N s" or "... (the relay does not answer)".
const char* pollFailureText(PollWait wait);

class DeviceSession {
public:
    explicit DeviceSession(const LineOptions& line);
    ~DeviceSession();

    // Opens the line and starts polling; false (the port has printed why)
    // when it cannot be opened.
    bool connect();
    DeviceRecord& record() { return document_.devices[0]; }

    // Reads one parameter with a one-shot transaction; false without a reply.
    bool readParameter(int number);
    // Waits for a state and an analog reply newer than those at the call,
    // until the link is lost, `timeoutMs` pass or an interrupt comes.
    PollWait waitForFreshPoll(int timeoutMs = kFreshPollTimeoutMs);

private:
    LineOptions line_;
    LineTrace trace_;
    MemoryProfile profile_;
    CZELTConfigurationDoc document_;
};

// Set by SIGINT/SIGTERM once installInterruptHandler() ran.
bool interrupted();
void installInterruptHandler();
// Sleeps `ms`, or less when an interrupt comes; false when interrupted.
bool sleepUnlessInterrupted(int ms);
