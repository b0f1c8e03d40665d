#include "platform/WorkerThread.h"

#include "platform/EventWait.h"
#include "platform/TimerSlack.h"

#include <cstdlib>

WorkerThread::~WorkerThread() {
    // Owners stop their workers; a thread still running here would outlive
    // the objects it uses.
    if (thread_.joinable())
        std::abort();
}

void WorkerThread::start(std::function<void()> body) {
    finished_.reset();
    thread_ = std::thread([this, work = std::move(body)] {
        setThreadTimerSlack(kWorkerTimerSlackNs);
        work();
        finished_.set();
    });
}

void WorkerThread::stop(AutoResetEvent& stopEvent, int retryIntervalMs) {
    if (!thread_.joinable())
        return;
    do {
        stopEvent.set();
    } while (!sleepUnlessSet(finished_, retryIntervalMs));
    thread_.join();
}
