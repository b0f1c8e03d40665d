// An auto-reset event on an eventfd: set() signals it, a wait that it
// satisfies clears it. Being a file descriptor, it can be waited on together
// with a serial line in one poll() (see EventWait.h). set() is a single
// write() and therefore safe in a signal handler.
//
// The eventfd read and write also give the memory ordering between the
// thread that sets an event and the thread whose wait it satisfies: what the
// setter wrote before set() is visible to the waiter after its wait.
#pragma once

class AutoResetEvent {
public:
    AutoResetEvent();
    ~AutoResetEvent();
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void set();
    void reset();
    // Clears the event and tells whether it was signalled. Never blocks.
    bool tryConsume();
    int fd() const { return fd_; }

private:
    int fd_;
};
