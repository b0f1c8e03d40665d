// Ctrl+C for the command-line programs: while an InterruptHandler lives,
// SIGINT (and, when asked, SIGTERM) calls its function; on Windows the
// console's Ctrl+C, Ctrl+Break and close events do. The function runs in a
// signal handler or on the console's control thread, so it may only set
// flags or events. The destructor puts back what was there before.
#pragma once

class InterruptHandler {
public:
    using Function = void (*)();
    InterruptHandler(Function function, bool alsoTerminate);
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    Function previous_;
    bool alsoTerminate_;
    alignas(8) unsigned char saved_[2][160]; // the signal actions replaced (POSIX)
};
