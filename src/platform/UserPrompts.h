// The user prompts (message boxes, file and colour dialogs) behind one interface,
// so that the core reports to the user without depending on a toolkit. The GUI
// installs a Qt implementation, the command-line tools a stderr one, tests a
// scripted one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct PromptMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    std::string detail; // extra explanation, e.g. the operating system's reason
};

struct FileDialogRequest {
    std::string filter;        // "Parameter Files (*.prm)|*.prm"
    std::string defaultSuffix; // "prm"
    std::string initialName;   // file name or path preselected
    bool promptOverwrite = true;
};

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual MessageAnswer showMessage(const PromptMessage& message) = 0;
    virtual std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) = 0;
    // Colours are 0x00BBGGRR.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t initial) = 0;
};

// The process-wide prompts. Defaults to StderrPrompts; setPrompts(nullptr)
// restores the default. Not owned.
UserPrompts& prompts();
void setPrompts(UserPrompts* implementation);

// Prints each message on stderr ("caption: text" and the detail) and answers
// with the first button; file and colour dialogs are cancelled.
class StderrPrompts : public UserPrompts {
public:
    MessageAnswer showMessage(const PromptMessage& message) override;
    std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;
};
