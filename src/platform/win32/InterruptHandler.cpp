/*
 * Passes Ctrl+C, Ctrl+Break and console-close events to one process-wide function. Each object
 * puts its function in and restores the earlier one when destroyed, so nested objects must go in
 * reverse order of construction.
 */
#include "platform/InterruptHandler.h"

#include <atomic>
#include <windows.h>

namespace {
// Atomic because Windows calls a console handler on a thread of its own.
std::atomic<InterruptHandler::Function> installed{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        if (const InterruptHandler::Function function = installed.load()) {
            function();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
} // namespace

InterruptHandler::InterruptHandler(Function function, bool alsoTerminate)
    : previous_(installed.exchange(function)), alsoTerminate_(alsoTerminate), saved_{} {
    if (!previous_)
        SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptHandler::~InterruptHandler() {
    installed.store(previous_);
    if (!previous_)
        SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}
