// The far end of a pseudo-terminal, driven by a test: the port under test
// opens slavePath(); the peer reads each request from the master side and
// hands it to a responder running on the peer's thread, which answers with
// send() (and may pause between parts). It keeps a slave descriptor of its
// own so that the master never sees a hang-up while the port reopens, and
// that descriptor shows the line's termios.
#pragma once

#include "FrameBytes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyPeer {
public:
    using Responder = std::function<void(const Bytes& request, PtyPeer& peer)>;

    PtyPeer();
    ~PtyPeer();

    const std::string& slavePath() const { return slavePath_; }
    int slaveFd() const { return slaveFd_; }
    bool ok() const { return masterFd_ >= 0 && slaveFd_ >= 0; }

    // Starts serving; every request read is recorded, then passed to `responder`.
    void serve(Responder responder);
    void stopServing();
    void send(const Bytes& bytes);
    // Closes the master side: the line goes away under the port.
    void closeMaster();

    std::vector<Bytes> requests() const;
    std::size_t requestCount() const;

private:
    void loop();

    int masterFd_ = -1;
    int slaveFd_ = -1;
    int wakeFd_ = -1;
    std::string slavePath_;
    Responder responder_;
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<Bytes> requests_;
};
