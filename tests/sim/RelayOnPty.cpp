/*
 * Joins a simulated relay to a client on its pseudo-terminal. `ask` notes the relay's counters,
 * sends, and waits until more requests count as handled; whether the reply counter moved then
 * decides how long it listens. The client is created only if the pseudo-terminal starts, so
 * `ready()` must hold before `ask`.
 */
#include "RelayOnPty.h"

#include <chrono>
#include <numeric>
#include <thread>

RelayOnPty::RelayOnPty(SimOptions options) : relay(options) {
    if (relay.startPty())
        client = std::make_unique<RelayLineClient>(relay.ptyPath(), options.baud);
}

long handledRequests(const SimStats& stats) {
    return std::accumulate(stats.requests.begin(), stats.requests.end(), 0L) + stats.crcErrors + stats.incomplete +
           stats.otherAddress + stats.broadcasts;
}

bool RelayOnPty::waitForStats(const std::function<bool(const SimStats&)>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done(relay.stats())) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ReceivedReply RelayOnPty::ask(const Bytes& request, int silenceMs) {
    // Taken before sending: a later snapshot might already include this request, and the wait
    // would then run its full two seconds.
    const SimStats before = relay.stats();
    client->send(request);
    waitForStats([&before](const SimStats& s) { return handledRequests(s) > handledRequests(before); });
    // A reply the relay decided on is awaited in full; otherwise a short look
    // confirms that nothing arrives.
    const bool replying = relay.stats().replies > before.replies;
    return client->receive(silenceMs, replying ? 2000 : 50);
}
