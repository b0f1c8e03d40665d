// A wake-up for the serving thread (eventfd): once raised, every wait on it
// returns at once.
#pragma once

#include <chrono>

class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void raise();
    bool raised() const;
    // Sleeps until `deadline`; false if the event was raised first.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline) const;

private:
    int fd_;
};

// The time left until `deadline` as a timespec for ppoll (zero when past).
struct timespec timeUntil(std::chrono::steady_clock::time_point deadline);
