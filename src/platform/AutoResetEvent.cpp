#include "platform/AutoResetEvent.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>

AutoResetEvent::AutoResetEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Without its descriptor no port or worker can run; this only fails when
    // the process is out of descriptors or memory.
    if (fd_ < 0)
        std::abort();
}

AutoResetEvent::~AutoResetEvent() { ::close(fd_); }

void AutoResetEvent::set() {
    const std::uint64_t one = 1;
    // The counter saturates far beyond anything we add, so a set never fails
    // except by interruption.
    while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void AutoResetEvent::reset() { tryConsume(); }

bool AutoResetEvent::tryConsume() {
    std::uint64_t count = 0;
    for (;;) {
        const ssize_t got = ::read(fd_, &count, sizeof count);
        if (got == static_cast<ssize_t>(sizeof count))
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        return false;
    }
}
