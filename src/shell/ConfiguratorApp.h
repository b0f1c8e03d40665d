// The application: Qt's application object with the command line and Qt's
// own Russian translation, the per-user profile, the user prompts, the one
// document and the main frame.
#pragma once

#include "shell/QtPrompts.h"

#include <QApplication>
#include <QTranslator>

#include <memory>

class CMainFrame;
class CZELTConfigurationDoc;
class SettingsProfile;

class ConfiguratorApp {
public:
    // The command line goes to Qt's standard processing; the program has no
    // options of its own.
    ConfiguratorApp(int& argc, char** argv);
    ~ConfiguratorApp();
    ConfiguratorApp(const ConfiguratorApp&) = delete;
    ConfiguratorApp& operator=(const ConfiguratorApp&) = delete;

    // Creates the profile, the document and the frame and shows the frame.
    bool InitInstance();
    int exec();

    CMainFrame* mainFrame() const { return frame_.get(); }
    // Whether Qt's own Russian texts (standard buttons, file dialogs) were found.
    bool qtTranslationLoaded() const { return qtTranslationLoaded_; }

private:
    QApplication application_;
    QTranslator qtTranslation_;
    bool qtTranslationLoaded_ = false;
    QtPrompts prompts_;
    std::unique_ptr<SettingsProfile> profile_;
    std::unique_ptr<CZELTConfigurationDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
};
