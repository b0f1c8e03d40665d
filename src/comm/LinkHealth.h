// How a device's link has fared since it was connected: how each finished
// transaction ended (an accepted reply, a rejected one, none) and when the
// last accepted reply came. Transactions cut off by closing the port never
// finish and are not counted.
#pragma once

#include <cstdint>

struct LinkHealth {
    std::uint32_t replies = 0;         // accepted by the reply test
    std::uint32_t badReplies = 0;      // rejected by the reply test
    std::uint32_t noReplies = 0;       // nothing (complete) arrived in time
    std::int64_t lastReplySeconds = 0; // wall clock of the last accepted reply; 0 = none yet

    std::uint32_t transactions() const { return replies + badReplies + noReplies; }
    void countReply(std::int64_t nowSeconds) {
        ++replies;
        lastReplySeconds = nowSeconds;
    }
    void countBadReply() { ++badReplies; }
    void countNoReply() { ++noReplies; }
    bool operator==(const LinkHealth&) const = default;
};
