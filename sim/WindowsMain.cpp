// zelt-sim on Windows: a simulated relay on a real COM port (--port COMn).
#include "platform/AutoResetEvent.h"
#include "platform/EventWait.h"
#include "platform/InterruptHandler.h"
#include "platform/PlatformSerialLine.h"
#include "platform/PortNames.h"
#include "sim/ComPortServer.h"
#include "sim/RelayDevice.h"
#include "sim/SimProgram.h"

#include <cstdlib>
#include <iostream>

namespace {
constexpr int kLineCheckMs = 200; // how often a lost line is noticed

AutoResetEvent* endEvent = nullptr;
void onInterrupt() { endEvent->set(); }

// COMn becomes the system's own name of the port; anything else is used as given.
std::string devicePathOf(const std::string& port) {
    if (port.size() > 3 && port.size() <= 6 && port.compare(0, 3, "COM") == 0 &&
        port.find_first_not_of("0123456789", 3) == std::string::npos)
        return resolvePortName(std::atoi(port.c_str() + 3));
    return port;
}

int serve(const SimProgramOptions& options) {
    RelayDevice device(options.relay);
    if (!loadStartParameters(options.parametersPath,
                             [&](int number, std::uint8_t value) { device.setParameter(number, value); }))
        return kSimFailureExit;
    PlatformSerialLine line;
    const SerialOpenError error = line.open(devicePathOf(options.portPath), options.relay.baud);
    if (error.kind != SerialErrorKind::None) {
        std::cerr << "zelt-sim: " << error.detail() << '\n';
        return kSimFailureExit;
    }
    AutoResetEvent end;
    endEvent = &end;
    const InterruptHandler handler(onInterrupt, true);
    ComPortServer server(device, options.relay, line);
    std::cout << "PORT " << options.portPath << std::endl;
    while (server.running())
        if (waitForAny({&end}, kLineCheckMs) == 0)
            return 0;
    std::cerr << "zelt-sim: the line " << options.portPath << " went away\n";
    return kSimFailureExit;
}
} // namespace

int main(int argc, char** argv) { return runSimProgram(argc, argv, serve); }
