// zeltctl state: the relay's decoded state, as the state panel lists it.
#include "cli/DeviceSession.h"
#include "state/StateDecoder.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
void printState(const DeviceValues& values) {
    for (int item = 0; item < stateItemCount(); ++item) {
        std::string name, value;
        decodeStateItem(values, item, name, value);
        std::printf("%s\t%s\n", name.c_str(), value.c_str());
    }
    std::fflush(stdout);
}

int runState(const CliArgs& args) {
    const LineOptions line = parseLineOptions(args);
    const long count = numericOption(args, "--count", 1, 1000000, 1);
    installInterruptHandler();
    DeviceSession session(line);
    if (!session.connect())
        return kExitOpenFailed;
    for (int number : {0x30, 0x31, 0x32})
        if (!session.readParameter(number))
            std::fprintf(stderr, "zeltctl state: parameter П%02X got no reply; currents use 0 for it\n", number);
    for (long k = 0; k < count && !interrupted(); ++k) {
        if (k > 0)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        session.waitForFreshPoll(3000);
        if (k > 0)
            std::printf("\n");
        printState(session.record().values());
    }
    return 0;
}

CommandRegistration registration{
    {"state", "state [--count K] [--port COMn|PATH] [--address A] [--baud B] [--trace]", runState}};
} // namespace
