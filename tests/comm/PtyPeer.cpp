/*
 * Plays the device at the far end of a serial line, using a pseudo-terminal. serve() starts a
 * thread that reads the master end, records each chunk as one request and hands it to the
 * responder, which answers through send(). An eventfd wakes that thread from poll() so that
 * stopServing() can join it.
 */
#include "PtyPeer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer() {
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0 || grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0)
        return;
    slavePath_ = ptsname(masterFd_);
    // Keeping the slave end open spares loop() a hang-up whenever the port under test closes its
    // own descriptor.
    slaveFd_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slaveFd_ >= 0 && tcgetattr(slaveFd_, &raw) == 0) {
        cfmakeraw(&raw);
        tcsetattr(slaveFd_, TCSANOW, &raw);
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

PtyPeer::~PtyPeer() {
    stopServing();
    closeMaster();
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void PtyPeer::serve(Responder responder) {
    stopServing();
    responder_ = std::move(responder);
    thread_ = std::thread([this] { loop(); });
}

void PtyPeer::stopServing() {
    if (!thread_.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    // The join means this must not be called from the responder, which runs on that very thread.
    thread_.join();
    std::uint64_t drained = 0;
    // Emptying the eventfd matters for the next serve(): a leftover count would end its loop at
    // once.
    ignored = ::read(wakeFd_, &drained, sizeof drained);
}

void PtyPeer::loop() {
    for (;;) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {masterFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            // A test may make poll fail for a while (a lowered descriptor limit).
            if (errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (fds[0].revents)
            return;
        // Events without input mean a hang-up or an error, so the thread ends instead of spinning.
        if (!(fds[1].revents & POLLIN))
            return;
        std::uint8_t buffer[1024];
        const ssize_t got = ::read(masterFd_, buffer, sizeof buffer);
        if (got <= 0)
            return;
        const Bytes request(buffer, buffer + got);
        {
            // The lock is released before the responder runs, so the responder may call requests()
            // and finds the current one there.
            std::lock_guard guard(lock_);
            requests_.push_back(request);
        }
        if (responder_)
            responder_(request, *this);
    }
}

void PtyPeer::send(const Bytes& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A write may take only part of the bytes, so the rest is sent in further rounds.
        const ssize_t written = ::write(masterFd_, bytes.data() + sent, bytes.size() - sent);
        if (written <= 0)
            return;
        sent += static_cast<std::size_t>(written);
    }
}

void PtyPeer::closeMaster() {
    // The thread must be gone before the descriptor is closed, because loop() polls it. Setting it
    // to -1 makes a second call, such as the destructor's, do nothing.
    stopServing();
    if (masterFd_ >= 0)
        ::close(masterFd_);
    masterFd_ = -1;
}

std::vector<Bytes> PtyPeer::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

std::size_t PtyPeer::requestCount() const {
    std::lock_guard guard(lock_);
    return requests_.size();
}
