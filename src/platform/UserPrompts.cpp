/*
 * Keeps the process-wide prompts and the stderr fallback. prompts() looks up the installed pointer
 * at each call, so a change by setPrompts() takes effect from the next call on.
 */
#include "platform/UserPrompts.h"

#include <atomic>
#include <cstdio>

namespace {
StderrPrompts defaultPrompts;
// Null stands for defaultPrompts. The atomic covers the pointer alone: an implementation must
// outlive its installation and any call still using a reference from prompts().
std::atomic<UserPrompts*> installed{nullptr};

MessageAnswer firstButton(MessageButtons buttons) {
    // Ok and OkCancel both fall to the default, as their first button is Ok.
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Yes;
    default:
        return MessageAnswer::Ok;
    }
}
} // namespace

UserPrompts& prompts() {
    UserPrompts* current = installed.load();
    return current ? *current : defaultPrompts;
}

void setPrompts(UserPrompts* implementation) { installed.store(implementation); }

MessageAnswer StderrPrompts::showMessage(const PromptMessage& message) {
    if (message.caption.empty())
        std::fprintf(stderr, "%s\n", message.text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
    if (!message.detail.empty())
        std::fprintf(stderr, "  %s\n", message.detail.c_str());
    return firstButton(message.buttons);
}

std::optional<std::string> StderrPrompts::chooseOpenFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> StderrPrompts::chooseSaveFile(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::uint32_t> StderrPrompts::chooseColour(std::uint32_t) { return std::nullopt; }
