// The user prompts with Qt's message box, file dialogs and colour dialog.
// Called off the user-interface thread, a message is shown later without
// waiting for it (answered with its first button) and dialogs are cancelled,
// so no worker thread ever blocks on the user.
#pragma once

#include "platform/UserPrompts.h"

#include <QString>

class QMessageBox;

class QtPrompts : public UserPrompts {
public:
    MessageAnswer showMessage(const PromptMessage& message) override;
    std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

    // "Parameter Files (*.prm)|*.prm|All (*.*)|*.*||" -> "Parameter Files (*.prm);;All (*.*)".
    static QString qtFilter(const std::string& filter);
    // The message box for `message`, not shown; the caller owns it.
    static QMessageBox* createMessageBox(const PromptMessage& message);
};
