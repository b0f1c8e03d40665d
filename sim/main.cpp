// zelt-sim: a simulated relay on a pseudo-terminal, a real serial line or
// behind a simulated TCP gateway.
#include "sim/ComPortLink.h"
#include "sim/SimProgram.h"
#include "sim/SimulatedRelay.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace {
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
    if (!loadStartParameters(options.parametersPath,
                             [&](int number, std::uint8_t value) { relay.setParameter(number, value); }))
        return kSimFailureExit;
    const bool started = options.pty            ? relay.startPty()
                         : options.tcpPort >= 0 ? relay.startTcp(options.tcpPort)
                                                : relay.startOnPath(options.portPath);
    if (!started) {
        std::cerr << "zelt-sim: " << relay.lastError() << '\n';
        return kSimFailureExit;
    }
    ComPortLink link;
    std::string error;
    if (options.comNumber != 0 && !link.create(options.comNumber, relay.ptyPath(), error)) {
        std::cerr << "zelt-sim: " << error << '\n';
        return kSimFailureExit;
    }
    std::cout << (options.pty ? "PTY " : options.tcpPort >= 0 ? "TCP " : "PORT ") << relay.ptyPath() << std::endl;
    if (!link.linkPath().empty())
        std::cerr << "zelt-sim: COM" << options.comNumber << " -> " << relay.ptyPath() << '\n';
    if (!waitForEnd(relay, signals)) {
        std::cerr << "zelt-sim: the line " << relay.ptyPath() << " went away\n";
        return kSimFailureExit;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) { return runSimProgram(argc, argv, serve); }
