// A simulated relay serving a pseudo-terminal with a client on its other end.
#pragma once

#include "RelayLineClient.h"
#include "sim/SimulatedRelay.h"

#include <functional>
#include <memory>

class RelayOnPty {
public:
    explicit RelayOnPty(SimOptions options = {});

    SimulatedRelay relay;
    std::unique_ptr<RelayLineClient> client;
    bool ready() const { return client && client->isOpen(); }

    // Waits (up to two seconds) until the relay's counters satisfy `done`.
    bool waitForStats(const std::function<bool(const SimStats&)>& done) const;
    // Sends `request`, waits until the relay has taken it in, and returns
    // the reply, or nothing when the relay decided not to answer.
    ReceivedReply ask(const Bytes& request, int silenceMs = 30);
};

// Requests the relay has taken in, whatever became of them.
long handledRequests(const SimStats& stats);
