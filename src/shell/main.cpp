/*
 * Parses the command line first and starts the application only for the Run action. Help and
 * version texts go to standard output with exit code 0, a refusal to standard error with
 * kUsageExit. A failed InitInstance ends with 1 before the event loop is entered.
 */
#include "shell/ConfiguratorApp.h"
#include "shell/ConfiguratorCommandLine.h"

#include <cstdio>

namespace {
constexpr int kUsageExit = 64;

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

int main(int argc, char** argv) {
    // Answered before the user interface starts, so --help and --version need
    // no display.
    const ConfiguratorCommandLine line = parseConfiguratorCommandLine(argumentList(argc, argv));
    switch (line.action) {
    case ConfiguratorCommandLine::Action::Run:
        break;
    case ConfiguratorCommandLine::Action::Refuse:
        std::fprintf(stderr, "zelt-configurator: %s\nTry 'zelt-configurator --help' for the options.\n",
                     line.text.toLocal8Bit().constData());
        return kUsageExit;
    case ConfiguratorCommandLine::Action::ShowHelp:
    case ConfiguratorCommandLine::Action::ShowVersion:
        // Written with fputs, so a percent sign in the text is not taken as a format.
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    ConfiguratorApp application(argc, argv);
    if (!application.InitInstance())
        return 1;
    return application.exec();
}
