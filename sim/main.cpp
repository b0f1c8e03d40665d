// zelt-sim: a simulated relay on a pseudo-terminal, a real serial line or
// behind a simulated TCP gateway.
#include "model/ParameterCatalogue.h"
#include "model/ParameterFile.h"
#include "sim/ComPortLink.h"
#include "sim/SimCommandLine.h"
#include "sim/SimulatedRelay.h"

#include "ZeltVersion.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace {
constexpr int kUsageExit = 64;
constexpr int kFailureExit = 1;
constexpr long kLineCheckNs = 200'000'000; // how often a lost line is noticed

// The end signals are blocked in every thread and taken here by sigtimedwait.
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Returns when an end signal arrives (true) or the line goes away (false).
bool waitForEnd(const SimulatedRelay& relay, const sigset_t& signals) {
    const timespec interval{0, kLineCheckNs};
    while (relay.isRunning()) {
        if (sigtimedwait(&signals, nullptr, &interval) > 0)
            return true;
    }
    return false;
}

int serve(const SimProgramOptions& options) {
    const sigset_t signals = endSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SimulatedRelay relay(options.relay);
    if (!options.parametersPath.empty()) {
        ParameterValues values{};
        const ParameterFileResult loaded = loadParameterFile(options.parametersPath, values);
        if (!loaded.ok()) {
            std::cerr << "zelt-sim: cannot use " << options.parametersPath << ": " << loaded.description() << '\n';
            return kFailureExit;
        }
        for (int row = 0; row < kParameterCount; ++row)
            relay.setParameter(catalogueRow(row).number, values[row]);
    }
    const bool started = options.pty            ? relay.startPty()
                         : options.tcpPort >= 0 ? relay.startTcp(options.tcpPort)
                                                : relay.startOnPath(options.portPath);
    if (!started) {
        std::cerr << "zelt-sim: " << relay.lastError() << '\n';
        return kFailureExit;
    }
    ComPortLink link;
    std::string error;
    if (options.comNumber != 0 && !link.create(options.comNumber, relay.ptyPath(), error)) {
        std::cerr << "zelt-sim: " << error << '\n';
        return kFailureExit;
    }
    std::cout << (options.pty ? "PTY " : options.tcpPort >= 0 ? "TCP " : "PORT ") << relay.ptyPath() << std::endl;
    if (!link.linkPath().empty())
        std::cerr << "zelt-sim: COM" << options.comNumber << " -> " << relay.ptyPath() << '\n';
    if (!waitForEnd(relay, signals)) {
        std::cerr << "zelt-sim: the line " << relay.ptyPath() << " went away\n";
        return kFailureExit;
    }
    return 0;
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
