// The configurator's command line: --help and --version of its own, and the
// standard Qt options, which QApplication takes when the program starts.
#pragma once

#include <QString>
#include <QStringList>

struct ConfiguratorCommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    QString text; // the help text, the version line, or why the line is refused
};

// `arguments` includes the program name. Needs no QCoreApplication.
ConfiguratorCommandLine parseConfiguratorCommandLine(const QStringList& arguments);
