// How a reply actually went out on the simulated line, as the master could
// see it: tests use it to tell a reply the machine delayed (a stalled thread)
// from one the master mishandled.
#pragma once

#include <chrono>
#include <functional>

struct ReplyTiming {
    // When the write that carried the first byte had returned.
    std::chrono::steady_clock::time_point firstByteWritten;
    // The longest time from the start of one write of the reply to the end of
    // the next: an upper bound of every pause the master saw inside it.
    std::chrono::steady_clock::duration longestPause{};
};

// Called on the server's thread after each reply was written whole.
using ReplyObserver = std::function<void(const ReplyTiming&)>;
