/*
 * Answers prompts from queues filled beforehand and keeps a record of the messages and file
 * requests. Each prompt takes the front entry of its own queue, so answers are used in the order
 * they were queued, and an empty queue gives a fallback instead of waiting. One lock covers the
 * queues and the records.
 */
#include "platform/ScriptedPrompts.h"

namespace {
// Call with lock_ held. The value is copied out before pop_front destroys the element.
template <typename T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}

// Used when no answer is queued: Yes where the buttons offer it, otherwise Ok.
MessageAnswer defaultAnswer(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                      : MessageAnswer::Ok;
}
} // namespace

void ScriptedPrompts::queueAnswer(MessageAnswer answer) {
    std::lock_guard guard(lock_);
    answers_.push_back(answer);
}

void ScriptedPrompts::queueOpenFile(std::optional<std::string> path) {
    std::lock_guard guard(lock_);
    openFiles_.push_back(std::move(path));
}

void ScriptedPrompts::queueSaveFile(std::optional<std::string> path) {
    std::lock_guard guard(lock_);
    saveFiles_.push_back(std::move(path));
}

void ScriptedPrompts::queueColour(std::optional<std::uint32_t> colour) {
    std::lock_guard guard(lock_);
    colours_.push_back(colour);
}

// Returns a copy, so the caller can go through it while other threads add messages.
std::vector<PromptMessage> ScriptedPrompts::messages() const {
    std::lock_guard guard(lock_);
    return messages_;
}

std::vector<FileDialogRequest> ScriptedPrompts::fileRequests() const {
    std::lock_guard guard(lock_);
    return fileRequests_;
}

// Empties only the records; answers still queued stay and serve the next prompts.
void ScriptedPrompts::clear() {
    std::lock_guard guard(lock_);
    messages_.clear();
    fileRequests_.clear();
}

MessageAnswer ScriptedPrompts::showMessage(const PromptMessage& message) {
    std::lock_guard guard(lock_);
    messages_.push_back(message);
    return takeFront(answers_, defaultAnswer(message.buttons));
}

// An empty queue and a queued nullopt give the same result: no path.
std::optional<std::string> ScriptedPrompts::chooseOpenFile(const FileDialogRequest& request) {
    std::lock_guard guard(lock_);
    fileRequests_.push_back(request);
    return takeFront(openFiles_, std::optional<std::string>{});
}

std::optional<std::string> ScriptedPrompts::chooseSaveFile(const FileDialogRequest& request) {
    std::lock_guard guard(lock_);
    fileRequests_.push_back(request);
    return takeFront(saveFiles_, std::optional<std::string>{});
}

// Unlike the other prompts this one leaves no record, and the initial colour is ignored.
std::optional<std::uint32_t> ScriptedPrompts::chooseColour(std::uint32_t) {
    std::lock_guard guard(lock_);
    return takeFront(colours_, std::optional<std::uint32_t>{});
}
