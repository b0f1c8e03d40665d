// Prompts for tests: answers are queued in advance and every message shown is
// recorded. Thread-safe, since the core may report from any thread.
#pragma once

#include "platform/UserPrompts.h"

#include <deque>
#include <mutex>

class ScriptedPrompts : public UserPrompts {
public:
    void queueAnswer(MessageAnswer answer);
    void queueOpenFile(std::optional<std::string> path);
    void queueSaveFile(std::optional<std::string> path);
    void queueColour(std::optional<std::uint32_t> colour);

    std::vector<PromptMessage> messages() const;
    std::vector<FileDialogRequest> fileRequests() const;
    void clear();

    MessageAnswer showMessage(const PromptMessage& message) override;
    std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

private:
    mutable std::mutex lock_;
    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<std::string>> openFiles_;
    std::deque<std::optional<std::string>> saveFiles_;
    std::deque<std::optional<std::uint32_t>> colours_;
    std::vector<PromptMessage> messages_;
    std::vector<FileDialogRequest> fileRequests_;
};

// Installs a ScriptedPrompts for the lifetime of the guard.
class ScopedScriptedPrompts : public ScriptedPrompts {
public:
    ScopedScriptedPrompts() { setPrompts(this); }
    ~ScopedScriptedPrompts() override { setPrompts(nullptr); }
};
