// zeltctl state: the relay's decoded state, as the state panel lists it.
#include "cli/DeviceSession.h"
#include "state/StateDecoder.h"

#include <cstdio>

namespace {
// Walks the items by index up to stateItemCount(), with name and value declared afresh on each
// pass, so no text carries over from one item to the next.
void printState(const DeviceValues& values) {
    for (int item = 0; item < stateItemCount(); ++item) {
        std::string name, value;
        decodeStateItem(values, item, name, value);
        std::printf("%s\t%s\n", name.c_str(), value.c_str());
    }
    // When stdout is a pipe or file it is block buffered. The flush hands over each listing before
    // the pause that follows.
    std::fflush(stdout);
}

int runState(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const long count = numericOption(args, "--count", 1, 1000000, 1);
    installInterruptHandler();
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    // The currents are scaled by these: without them no current can be shown.
    for (int number : {0x30, 0x31, 0x32}) {
        // Stops at the first scale parameter that fails, before anything is listed.
        if (!session.readParameter(number)) {
            std::fprintf(stderr, "zeltctl state: parameter П%02X was not read; the currents cannot be scaled\n",
                         number);
            return kExitNoReply;
        }
    }
    for (long k = 0; k < count; ++k) {
        // The pause comes before every listing but the first, so --count 3 waits twice. An
        // interrupt here returns 0 because a listing is already out.
        if (k > 0 && !sleepUnlessInterrupted(1000))
            return 0;
        const PollWait wait = session.waitForFreshPoll();
        if (wait == PollWait::Interrupted)
            return k > 0 ? 0 : kExitInterrupted;
        if (wait != PollWait::Fresh) {
            // Only the message depends on this. A link lost before the first listing gets the
            // pollFailureText() wording, and both cases exit with kExitNoReply.
            const bool lost = k > 0 && wait == PollWait::LinkLost;
            std::fprintf(stderr, "zeltctl state: %s\n", lost ? "the link was lost" : pollFailureText(wait));
            return kExitNoReply;
        }
        if (k > 0)
            std::printf("\n");
        printState(session.record().values());
    }
    return 0;
}

// The constructor, in cli/main.cpp, adds this entry to the command table, and dispatch() reaches
// runState through it.
CommandRegistration stateCommandRegistration{
    {
        .name = "state",
        .brief = "the relay's decoded state",
        .summary = "The relay's decoded state, as the state panel lists it, from a state and an analog reply\n"
                   "newer than the start (or than the previous listing). Exit status 2 when the line cannot be\n"
                   "opened, 3 when no such replies arrive within 3 s or the link is lost (nothing more is\n"
                   "listed then); SIGINT ends the listings (exit status 0, or 130 before the first).",
        .options = concatenated({{"--count", "K", "list the state K times, a second apart (default 1)"}},
                                lineOptionSyntaxes()),
    },
    runState};
} // namespace
