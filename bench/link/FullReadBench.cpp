// Measures a full parameter read against zelt-sim --wire-time:
//  - wall time / the sum of the floors of every transaction the scheduler ran
//    meanwhile (the reads and the polls that interleaved), where one
//    transaction's floor is 24 ms plus the larger of 12 ms and the wire time
//    of its request and reply at 11 bits per byte;
//  - process CPU time / wall time (the wait must not keep a core busy).
#include "PaceFloor.h"
#include "SimulatorProcess.h"
#include "model/CZELTConfigurationDoc.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {
void measure(int baud) {
    SimulatorProcess simulator({"--pty", "--wire-time", "--baud", std::to_string(baud)});
    if (simulator.waitForPty().empty()) {
        std::printf("%6d baud: zelt-sim did not start\n", baud);
        return;
    }
    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    DeviceRecord& record = document.devices[0];
    record.modbusAddress = 1;
    if (record.connect({1, SerialPort::speedIndexForBaud(baud), simulator.ptyPath()})) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let polling settle
        const DeviceValues before = record.values();
        const double cpuBefore = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        record.readAllParameters(nullptr);
        const double wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpuMs = (processCpuSeconds() - cpuBefore) * 1000.0;
        const DeviceValues after = record.values();
        const unsigned states = after.stateReplies - before.stateReplies;
        const unsigned analogs = after.analogReplies - before.analogReplies;
        const double floorSum = 96 * transactionFloorMs(TransactionKind::ReadParameter, baud) +
                                states * transactionFloorMs(TransactionKind::ReadState, baud) +
                                analogs * transactionFloorMs(TransactionKind::ReadAnalogValues, baud);
        std::printf("%6d baud: wall %.0f ms, floor %.0f ms (96 reads + %u state + %u analog polls interleaved), "
                    "wall/floor %.3f, cpu/wall %.3f, failed %s\n",
                    baud, wallMs, floorSum, states, analogs, wallMs / floorSum, cpuMs / wallMs,
                    after.firstFailedParameter == kNoFailedParameter ? "none" : "some");
        record.disconnect();
    }
    simulator.stop();
}
} // namespace

int main() {
    for (int baud : {115200, 9600})
        measure(baud);
    return 0;
}
