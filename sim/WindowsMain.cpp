// zelt-sim on Windows: a simulated relay on a real COM port (--port COMn).
#include "model/ParameterCatalogue.h"
#include "model/ParameterFile.h"
#include "platform/AutoResetEvent.h"
#include "platform/EventWait.h"
#include "platform/InterruptHandler.h"
#include "platform/PlatformSerialLine.h"
#include "platform/PortNames.h"
#include "sim/ComPortServer.h"
#include "sim/RelayDevice.h"
#include "sim/SimCommandLine.h"

#include "ZeltVersion.h"

#include <iostream>

namespace {
constexpr int kUsageExit = 64;
constexpr int kFailureExit = 1;
constexpr int kLineCheckMs = 200; // how often a lost line is noticed

AutoResetEvent* endEvent = nullptr;
void onInterrupt() { endEvent->set(); }

// COMn becomes the system's own name of the port; anything else is used as given.
std::string devicePathOf(const std::string& port) {
    if (port.size() > 3 && port.compare(0, 3, "COM") == 0 &&
        port.find_first_not_of("0123456789", 3) == std::string::npos)
        return resolvePortName(std::stoi(port.substr(3)));
    return port;
}

int serve(const SimProgramOptions& options) {
    RelayDevice device(options.relay);
    if (!options.parametersPath.empty()) {
        ParameterValues values{};
        const ParameterFileResult loaded = loadParameterFile(options.parametersPath, values);
        if (!loaded.ok()) {
            std::cerr << "zelt-sim: cannot use " << options.parametersPath << ": " << loaded.description() << '\n';
            return kFailureExit;
        }
        for (int row = 0; row < kParameterCount; ++row)
            device.setParameter(catalogueRow(row).number, values[row]);
    }
    PlatformSerialLine line;
    const SerialOpenError error = line.open(devicePathOf(options.portPath), options.relay.baud);
    if (error.kind != SerialErrorKind::None) {
        std::cerr << "zelt-sim: " << error.detail() << '\n';
        return kFailureExit;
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
    return kFailureExit;
}
} // namespace

int main(int argc, char** argv) {
    SimProgramOptions options;
    try {
        options = parseSimCommandLine(argc, argv);
    } catch (const SimUsageError& error) {
        std::cerr << "zelt-sim: " << error.what() << "\nTry 'zelt-sim --help' for the options.\n";
        return kUsageExit;
    }
    if (options.help) {
        std::cout << simUsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "zelt-sim " ZELT_VERSION "\n";
        return 0;
    }
    return serve(options);
}
