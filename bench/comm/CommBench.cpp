// How close the port runs to its own pace: mean transaction time against the
// floor set by its waits and the wire, at 9600 and 115200 baud against the
// simulated relay with wire timing, on a pseudo-terminal and over a TCP
// connection to the relay's simulated gateway on the loopback address (and
// the TCP line's means against the pseudo-terminal's); and how far the workers' 1, 4, 8 and
// 20 ms waits overshoot with lowered timer slack against the default slack,
// measured in the same run.
//
//   comm_bench [--transactions N] [--sleeps N]
#include "BenchArgument.h"
#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"
#include "platform/EventWait.h"
#include "platform/TimerSlack.h"
#include "sim/SimulatedRelay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {
std::atomic<int> finishedCount{0};

void prepare(std::uint32_t, ModbusTransaction& t) { fillRequest(t, 1, 0, 0); }
void finished(std::uint32_t, ModbusTransaction&) { ++finishedCount; }

// 24 ms (reader's silence and the pause after the reply) plus the larger of
// 12 ms (writer hand-over and reply delay) and the wire time of request and
// reply at 11 bits per byte.
double floorMs(TransactionKind kind, int baud) {
    const TransactionShape shape = transactionShape(kind);
    const double wireMs = (shape.requestLength + shape.replyLength) * 11.0 * 1000.0 / baud;
    return 24.0 + std::max(12.0, wireMs);
}

struct KindTiming {
    double totalMs = 0;
    int count = 0;
    double mean() const { return count ? totalMs / count : 0; }
};

struct Sent {
    double timeMs;
    unsigned kind;
};

using KindMeans = std::array<double, 2>; // ReadState, ReadAnalogValues

// Polls ReadState and ReadAnalogValues until `transactions` have finished;
// the time of one transaction is from its hand-over to the next one's.
// The mean of each kind, or nothing when the line did not open.
std::optional<KindMeans> measureTransactions(int baud, int speedIndex, int transactions, bool overTcp) {
    SimOptions options;
    options.baud = baud;
    options.wireTime = true;
    SimulatedRelay relay(options);
    if (!(overTcp ? relay.startTcp(0) : relay.startPty())) {
        std::fprintf(stderr, "simulator: %s\n", relay.lastError().c_str());
        return std::nullopt;
    }
    SerialPort port(1, speedIndex);
    port.setDevicePath(relay.ptyPath());
    std::mutex lock;
    std::vector<Sent> sent;
    port.setTraceSink([&](const PortTraceEvent& event) {
        if (event.kind != PortTraceKind::RequestSent)
            return;
        std::lock_guard guard(lock);
        sent.push_back({event.timeMs, tagKind(event.tag)});
    });
    ModbusTransaction state, analog;
    for (auto [t, kind] :
         {std::pair{&state, TransactionKind::ReadState}, {&analog, TransactionKind::ReadAnalogValues}}) {
        initTransaction(*t, 0, kind);
        t->prepare = prepare;
        t->checkReply = checkModbusReply;
        t->onReply = t->onBadReply = t->onNoReply = finished;
        port.addCyclic(t);
    }
    finishedCount = 0;
    if (!port.openPort())
        return std::nullopt;
    while (finishedCount < transactions + 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    port.closePort();

    KindTiming timing[2];
    std::lock_guard guard(lock);
    for (std::size_t i = 0; i + 1 < sent.size() && i < static_cast<std::size_t>(transactions); ++i) {
        KindTiming& slot = timing[sent[i].kind == 1 ? 0 : 1];
        slot.totalMs += sent[i + 1].timeMs - sent[i].timeMs;
        ++slot.count;
    }
    const SimStats stats = relay.stats();
    std::printf("%6d baud %s, %d transactions (%ld replies, %ld incomplete requests):\n", baud,
                overTcp ? "over TCP" : "on a pseudo-terminal", transactions, stats.replies, stats.incomplete);
    const TransactionKind kinds[2] = {TransactionKind::ReadState, TransactionKind::ReadAnalogValues};
    KindMeans means{};
    for (int k = 0; k < 2; ++k) {
        const double floor = floorMs(kinds[k], baud);
        means[static_cast<std::size_t>(k)] = timing[k].mean();
        std::printf("  %-16s mean %7.2f ms  floor %7.2f ms  ratio %.3f\n", k == 0 ? "ReadState" : "ReadAnalogValues",
                    timing[k].mean(), floor, timing[k].mean() / floor);
    }
    return means;
}

// The same line speed on both lines, measured one after the other.
bool measureBothLines(int baud, int speedIndex, int transactions) {
    const auto pty = measureTransactions(baud, speedIndex, transactions, false);
    const auto tcp = measureTransactions(baud, speedIndex, transactions, true);
    if (!pty || !tcp)
        return false;
    std::printf("  TCP / pseudo-terminal: ReadState %.3f  ReadAnalogValues %.3f\n", (*tcp)[0] / (*pty)[0],
                (*tcp)[1] / (*pty)[1]);
    return true;
}

// Mean overshoot in microseconds of `rounds` waits of `ms` on an event that
// is never set.
double meanOvershootUs(int ms, int rounds) {
    AutoResetEvent never;
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = WaitClock::now();
        sleepUnlessSet(never, ms);
        total += std::chrono::duration<double, std::micro>(WaitClock::now() - start).count() - ms * 1000.0;
    }
    return total / rounds;
}

void measureSleeps(int rounds) {
    std::thread([rounds] {
        const unsigned long defaultSlack = threadTimerSlack();
        std::printf("\nwait overshoot, %d waits each; default slack %lu us, lowered %lu us:\n", rounds,
                    defaultSlack / 1000, kWorkerTimerSlackNs / 1000);
        for (int ms : {1, 4, 8, 20}) {
            setThreadTimerSlack(defaultSlack);
            const double withDefault = meanOvershootUs(ms, rounds);
            setThreadTimerSlack(kWorkerTimerSlackNs);
            const double lowered = meanOvershootUs(ms, rounds);
            std::printf("  %2d ms  default %7.1f us  lowered %7.1f us  ratio %.3f\n", ms, withDefault, lowered,
                        withDefault > 0 ? lowered / withDefault : 0.0);
        }
    }).join();
}

} // namespace

int main(int argc, char** argv) {
    const int transactions = benchArgument(argc, argv, "--transactions", 200);
    const int sleeps = benchArgument(argc, argv, "--sleeps", 100);
    std::printf("transaction time / floor (target <= 1.05):\n");
    if (!measureBothLines(9600, 0, transactions) || !measureBothLines(115200, 4, transactions))
        return 1;
    measureSleeps(sleeps);
    return 0;
}
