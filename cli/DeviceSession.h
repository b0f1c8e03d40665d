// One device of a document, connected on the line the command's options name:
// what every zeltctl subcommand that talks to a relay starts with.
#pragma once

#include "cli/CliOptions.h"
#include "cli/LineTrace.h"
#include "model/CZELTConfigurationDoc.h"
#include "platform/Profile.h"

#include <memory>

inline constexpr int kExitNoReply = 3;
inline constexpr int kExitOpenFailed = 2;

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
    // Waits for a fresh state and analog reply, or for the link to be lost.
    bool waitForFreshPoll(int timeoutMs);

private:
    LineOptions line_;
    LineTrace trace_;
    MemoryProfile profile_;
    CZELTConfigurationDoc document_;
};

// Set by SIGINT/SIGTERM once installInterruptHandler() ran.
bool interrupted();
void installInterruptHandler();
