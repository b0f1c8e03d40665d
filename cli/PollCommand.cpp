// zeltctl poll: opens a line with the configurator's serial port, polls the
// device's state and analog values in turn, and prints each outcome. Ends
// after --count transactions or at SIGINT, with the link's figures (the
// connection panel's link health) on a statistics line.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/ExitStatus.h"
#include "cli/LineTrace.h"
#include "comm/LinkHealth.h"
#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"
#include "platform/Clock.h"
#include "platform/EventWait.h"
#include "platform/InterruptHandler.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace {
enum class PollOutcome { Reply, BadReply, NoReply };

// Holds copies only, with no pointer to the transaction, so it stays valid while the port goes on
// polling.
struct FinishedExchange {
    TransactionKind kind;
    PollOutcome outcome;
    std::string replyHex;
    std::int64_t finishedAt; // wall clock seconds
};

// What the scheduler thread hands to the printing thread.
class PollSession {
public:
    // The address is fixed at construction, so the scheduler thread can read it without the lock.
    explicit PollSession(std::uint8_t address) : address_(address) {}
    std::uint8_t address() const { return address_; }

    // Runs on the scheduler thread. The reply is turned into text here because the same
    // transaction is used again in the next cycle and its buffer will be overwritten.
    void record(const ModbusTransaction& t, PollOutcome outcome) {
        {
            std::lock_guard guard(lock_);
            finished_.push_back({static_cast<TransactionKind>(tagKind(t.tag)), outcome,
                                 hexBytes(t.reply, t.replyLength), wallClockSeconds()});
        }
        // Signalled after the lock is released, so that the woken printing thread does not run
        // straight into it.
        ready.set();
    }
    // Hands over the whole queue and leaves it empty. Several record() calls can merge into one
    // wake-up of an auto-reset event, so taking only one entry per wake-up would let the queue
    // fall behind.
    std::deque<FinishedExchange> take() {
        std::lock_guard guard(lock_);
        return std::exchange(finished_, {});
    }

    AutoResetEvent ready;

private:
    const std::uint8_t address_;
    std::mutex lock_;
    std::deque<FinishedExchange> finished_;
};

// Transaction callbacks are plain functions; they reach the one session here.
PollSession* activeSession = nullptr;
// Atomic because the interrupt callback may read it while runPoll() sets or clears it. Null means
// that there is nothing to wake.
std::atomic<AutoResetEvent*> interruptEvent{nullptr};

// Both cyclic transactions share this hook, which refills the request before a send. The kind
// comes from the transaction itself; number and value are 0 because neither exchange uses them.
void prepare(std::uint32_t, ModbusTransaction& t) { fillRequest(t, activeSession->address(), 0, 0); }
void onReply(std::uint32_t, ModbusTransaction& t) { activeSession->record(t, PollOutcome::Reply); }
void onBadReply(std::uint32_t, ModbusTransaction& t) { activeSession->record(t, PollOutcome::BadReply); }
void onNoReply(std::uint32_t, ModbusTransaction& t) { activeSession->record(t, PollOutcome::NoReply); }

void onInterrupt() {
    // Loaded once, so the pointer that is tested is the pointer that is used.
    if (AutoResetEvent* event = interruptEvent.load())
        event->set();
}

// initTransaction() comes first, and the hooks are set on the initialised transaction. All three
// outcome hooks lead to record(), so each outcome reaches the printing thread.
void preparePoll(ModbusTransaction& t, TransactionKind kind) {
    initTransaction(t, 0, kind);
    t.prepare = prepare;
    t.checkReply = checkModbusReply;
    t.onReply = onReply;
    t.onBadReply = onBadReply;
    t.onNoReply = onNoReply;
}

const char* outcomeName(PollOutcome outcome) {
    switch (outcome) {
    case PollOutcome::Reply:
        return "reply";
    case PollOutcome::BadReply:
        return "bad-reply";
    case PollOutcome::NoReply:
        break;
    }
    return "no-reply";
}

// Only an accepted reply passes its time on, so bad replies do not move the time of the last
// reply.
void count(LinkHealth& health, const FinishedExchange& exchange) {
    switch (exchange.outcome) {
    case PollOutcome::Reply:
        health.countReply(exchange.finishedAt);
        break;
    case PollOutcome::BadReply:
        health.countBadReply();
        break;
    case PollOutcome::NoReply:
        health.countNoReply();
        break;
    }
}

// Prints outcomes until `limit` transactions (0 = no limit) or an interrupt.
LinkHealth printOutcomes(PollSession& session, AutoResetEvent& interrupt, long limit) {
    LinkHealth counts;
    for (;;) {
        // The result is the position in the list: 0 is the interrupt, 1 the session. The retry
        // after a failed wait must list the events in the same order.
        int woken = waitForAny({&interrupt, &session.ready}, kWaitForever);
        if (woken == kWaitFailed)
            woken = afterFailedWait({&interrupt, &session.ready});
        // An interrupt returns without calling take(), so outcomes still queued are neither
        // printed nor counted.
        if (woken == 0)
            return counts;
        for (const FinishedExchange& exchange : session.take()) {
            count(counts, exchange);
            std::printf("%s %s%s%s\n", transactionKindName(exchange.kind), outcomeName(exchange.outcome),
                        exchange.replyHex.empty() ? "" : " ", exchange.replyHex.c_str());
            // Tested after each outcome and not after each batch: with --count 3 and five outcomes
            // queued, three are printed and counted. A limit of 0 skips the test. The option's
            // upper bound of 100,000,000 fits the 32-bit cast.
            if (limit > 0 && counts.transactions() >= static_cast<std::uint32_t>(limit)) {
                std::fflush(stdout);
                return counts;
            }
        }
        // Flushed after each batch, so that output sent to a pipe or file keeps up with the
        // polling.
        std::fflush(stdout);
    }
}

int runPoll(const ParsedCommandLine& args) {
    const LineOptions line = parseLineOptions(args);
    const long limit = numericOption(args, "--count", 0, 100'000'000, 0);

    // Declared before the port, which reports to them until it is closed.
    const LineTrace trace(stderr, monotonicMillisPrecise());
    PollSession session(static_cast<std::uint8_t>(line.address));
    AutoResetEvent interrupt;
    ModbusTransaction state, analog;
    SerialPort port(line.comNumber, line.speedIndex);
    port.setDevicePath(line.devicePath);
    if (line.trace)
        port.setTraceSink(trace.sink());
    // Both pointers are set before the port opens, because the transaction hooks use activeSession
    // without testing it for null.
    activeSession = &session;
    interruptEvent = &interrupt;
    const InterruptHandler interruptHandler(onInterrupt, false);

    preparePoll(state, TransactionKind::ReadState);
    preparePoll(analog, TransactionKind::ReadAnalogValues);
    port.addCyclic(&state);
    port.addCyclic(&analog);
    int status = 0;
    if (port.openPort()) {
        const LinkHealth counts = printOutcomes(session, interrupt, limit);
        // Closed before the statistics are printed, so the line is free by then.
        port.closePort();
        // Zero seconds stands for "no reply yet" and is shown as "none" instead of as a date.
        const std::string lastReply =
            counts.lastReplySeconds == 0 ? std::string("none") : formatLocalTime(counts.lastReplySeconds);
        std::printf("transactions %u, reply %u, bad-reply %u, no-reply %u, last reply %s\n", counts.transactions(),
                    counts.replies, counts.badReplies, counts.noReplies, lastReply.c_str());
        // Bad replies do not count as an answer: a run with five bad replies and no accepted one
        // still ends with kExitNoReply.
        if (counts.replies == 0) {
            std::fprintf(stderr, "zeltctl poll: no transaction got a reply\n");
            status = kExitNoReply;
        }
    } else {
        status = kExitOpenFailed; // the port has printed why
    }
    // Cleared only once the port is closed or has failed to open. The session and the event are
    // locals, so the global pointers must not outlive this function; a later interrupt then finds
    // null and does nothing.
    activeSession = nullptr;
    interruptEvent = nullptr;
    return status;
}

// The poll's own --count is placed before the shared line options, and the help text lists them
// from this one table.
CommandRegistration pollCommandRegistration{
    {
        .name = "poll",
        .brief = "polls a relay's state and analog values and prints each outcome",
        .summary = "Polls a relay's state and analog values in turn and prints each outcome (reply, bad-reply,\n"
                   "no-reply) with the reply's bytes; ends after --count transactions or at SIGINT, with a\n"
                   "statistics line: transactions, accepted, rejected and missing replies, and the local time\n"
                   "of the last accepted reply (\"none\" when none came). Exit status 2 when the line cannot be "
                   "opened, 3 when no transaction got a\n"
                   "reply.",
        .options = concatenated({{"--count", "K", "stop after K transactions (default 0: until SIGINT)"}},
                                lineOptionSyntaxes()),
    },
    runPoll};
} // namespace
