// Measures zeltctl scan's search (LineScanner) against zelt-sim processes:
//  - a full search of one port at one speed: 247 addresses, the relay at the
//    last one, wall time / its floor, where a missing reply's floor is 36 ms
//    (4 ms hand-over, 8 ms reply delay, 4 ms silence, 20 ms pause) plus the
//    40 ms quiet line awaited after it, and the reply's floor is one
//    transaction's (PaceFloor.h);
//  - the common case, a relay at address 1 of an unknown speed (all five
//    speeds, address 1 at each from the fastest), as a ratio to the full
//    search of the same run.
#include "PaceFloor.h"
#include "SimulatorProcess.h"
#include "comm/LineScanner.h"
#include "comm/SerialPort.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {
constexpr double kMissingReplyFloorMs = 36.0 + 40.0;

struct Timed {
    double wallMs = 0;
    std::size_t probes = 0;
    bool found = false;
};

Timed search(int relayBaud, int relayAddress, const std::vector<int>& speeds) {
    SimulatorProcess simulator(
        {"--pty", "--match-baud", "--baud", std::to_string(relayBaud), "--address", std::to_string(relayAddress)});
    if (simulator.waitForPty().empty())
        return {};
    std::vector<int> addresses;
    for (int address = 1; address <= 247; ++address)
        addresses.push_back(address);
    const std::vector<ScanProbe> order = scanOrder(speeds, addresses);
    LineScanner scanner;
    std::size_t probes = 0;
    scanner.progress = [&probes](const ScanStep&) { ++probes; };
    const auto start = std::chrono::steady_clock::now();
    scanner.scan({1, simulator.ptyPath()}, order, false);
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    simulator.stop();
    return {wallMs, probes, !scanner.found().empty()};
}
} // namespace

int main() {
    for (int baud : {115200, 9600}) {
        const int speed = SerialPort::speedIndexForBaud(baud);
        const Timed full = search(baud, 247, {speed});
        const double floorMs =
            (full.probes - 1) * kMissingReplyFloorMs + transactionFloorMs(TransactionKind::ReadState, baud);
        const Timed common = search(baud, 1, {0, 1, 2, 3, 4});
        std::printf("%6d baud: full search %zu probes %.0f ms (found %s), floor %.0f ms, wall/floor %.3f; "
                    "relay at address 1 of unknown speed: %zu probes %.0f ms (found %s), /full %.4f\n",
                    baud, full.probes, full.wallMs, full.found ? "yes" : "no", floorMs, full.wallMs / floorMs,
                    common.probes, common.wallMs, common.found ? "yes" : "no", common.wallMs / full.wallMs);
    }
    return 0;
}
