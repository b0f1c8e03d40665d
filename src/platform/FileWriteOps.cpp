/*
 * Hands a byte span to the supplied write call piece by piece until all of it is taken; an empty
 * span succeeds without a call.
 */
#include "platform/AtomicFileSave.h"

#include <cerrno>

int writeAllBytes(int fd, std::span<const std::uint8_t> bytes, const FileWriteOps& ops) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ops.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing must end the loop, which would otherwise repeat forever.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}
