// A worker thread that can be asked to stop through an event and is joined
// with a bounded wait per attempt: stop() sets the stop event, waits up to
// the retry interval for the thread to finish, and sets the event again for
// as long as it has not. The thread runs with lowered timer slack.
#pragma once

#include "platform/AutoResetEvent.h"

#include <functional>
#include <thread>

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void start(std::function<void()> body);
    bool running() const { return thread_.joinable(); }
    // Ends the thread through `stopEvent` and joins it; no-op when not running.
    void stop(AutoResetEvent& stopEvent, int retryIntervalMs = 1000);

private:
    std::thread thread_;
    AutoResetEvent finished_;
};
