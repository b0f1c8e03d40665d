// An auto-reset event: set() signals it, a wait that it satisfies clears it.
// On POSIX systems it is an eventfd, so it can be waited on together with a
// serial line in one poll() (see EventWait.h), and set() is a single write()
// and therefore safe in a signal handler. On Windows it is an auto-reset
// event object (CreateEvent), waited on with WaitForMultipleObjects.
//
// Setting and waiting also give the memory ordering between the thread that
// sets an event and the thread whose wait it satisfies: what the setter
// wrote before set() is visible to the waiter after its wait.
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
#ifdef _WIN32
    void* handle() const { return handle_; }

private:
    void* handle_;
#else
    int fd() const { return fd_; }

private:
    int fd_;
#endif
};
