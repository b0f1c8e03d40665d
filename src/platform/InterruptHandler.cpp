/*
 * Routes SIGINT, and on request SIGTERM, to one process-wide function while an InterruptHandler
 * lives. The constructor saves the earlier function and signal actions and the destructor puts
 * them back, so nested handlers must be destroyed in reverse order of construction.
 */
#include "platform/InterruptHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {
std::atomic<InterruptHandler::Function> installed{nullptr};

void onSignal(int) {
    // The function may change errno, which the interrupted code might be about to read after a
    // failed call.
    const int saved = errno;
    if (const InterruptHandler::Function function = installed.load())
        function();
    errno = saved;
}

static_assert(sizeof(struct sigaction) <= 160, "the saved actions must fit");
} // namespace

InterruptHandler::InterruptHandler(Function function, bool alsoTerminate)
    : previous_(installed.exchange(function)), alsoTerminate_(alsoTerminate), saved_{} {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGINT, &action, &previous);
    std::memcpy(saved_[0], &previous, sizeof previous);
    if (alsoTerminate_) {
        sigaction(SIGTERM, &action, &previous);
        std::memcpy(saved_[1], &previous, sizeof previous);
    }
}

InterruptHandler::~InterruptHandler() {
    struct sigaction previous {};
    std::memcpy(&previous, saved_[0], sizeof previous);
    sigaction(SIGINT, &previous, nullptr);
    if (alsoTerminate_) {
        std::memcpy(&previous, saved_[1], sizeof previous);
        sigaction(SIGTERM, &previous, nullptr);
    }
    // Restored last, so that a signal arriving before the old actions are back still finds this
    // handler's function.
    installed.store(previous_);
}
