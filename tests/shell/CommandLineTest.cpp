// The configurator's command line: Qt's standard options pass through to
// QApplication with their values, --help and --version are answered, and
// anything else is refused before the user interface starts.
#include "shell/ConfiguratorCommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Action = ConfiguratorCommandLine::Action;

ConfiguratorCommandLine parse(const std::vector<const char*>& args) {
    // The program's name comes first, as in argv, so each test lists only the arguments after it.
    QStringList arguments{QStringLiteral("zelt-configurator")};
    for (const char* arg : args)
        arguments << QString::fromUtf8(arg);
    return parseConfiguratorCommandLine(arguments);
}

// Puts the arguments on one line for failure messages, so a failing case in a table can be told
// from the others.
std::string joined(const std::vector<const char*>& args) {
    std::string line;
    for (const char* arg : args)
        line += std::string(arg) + ' ';
    return line;
}

TEST(ConfiguratorCommandLine, QtOptionsStartTheProgram) {
    // An empty line must start the program too. A value may follow as the next argument, even one
    // that begins with a dash, such as "-title-" after -qwindowtitle, while -style also takes its
    // value after an equals sign.
    const std::vector<std::vector<const char*>> lines = {
        {},
        {"-platform", "offscreen"},
        {"--platform", "xcb:nograb"},
        {"-platform", "offscreen", "-style=Fusion", "-reverse"},
        {"-display", ":1", "-qwindowgeometry", "800x600+0+0", "-qwindowtitle", "-title-"},
        {"-stylesheet", "a.qss", "-widgetcount", "-session", "s1", "-platformtheme", "gtk3"},
    };
    for (const auto& line : lines)
        EXPECT_EQ(parse(line).action, Action::Run) << joined(line) << parse(line).text.toStdString();
}

TEST(ConfiguratorCommandLine, AnswersHelpAndVersion) {
    // Help is also answered after a complete Qt option, and the long name works with one dash as
    // well as two.
    for (const auto& line :
         std::vector<std::vector<const char*>>{{"--help"}, {"-h"}, {"-?"}, {"-platform", "xcb", "-help"}}) {
        const ConfiguratorCommandLine result = parse(line);
        EXPECT_EQ(result.action, Action::ShowHelp) << joined(line);
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("Usage: zelt-configurator"))) << result.text.toStdString();
        for (const char* option : {"--platform", "--style", "--display", "--version"})
            EXPECT_TRUE(result.text.contains(QString::fromLatin1(option))) << option;
    }
    for (const auto& line : std::vector<std::vector<const char*>>{{"--version"}, {"-v"}}) {
        const ConfiguratorCommandLine result = parse(line);
        EXPECT_EQ(result.action, Action::ShowVersion) << joined(line);
        // Only the name and the space after it are compared, so a new version number does not
        // break the test.
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("zelt-configurator "))) << result.text.toStdString();
    }
}

TEST(ConfiguratorCommandLine, RefusesWhatItDoesNotKnow) {
    // Each line breaks one rule: an unknown option, a stray argument, a missing value or a wrong
    // use of the equals sign. "-platform=offscreen" is refused although "-style=Fusion" is
    // accepted above, so the equals form depends on the option.
    const std::vector<std::vector<const char*>> lines = {
        {"--bogus"},
        {"file.prm"},
        {"-platform"}, // value missing
        {"-style", "Fusion", "stray"},
        {"-reverse=yes"},        // a flag takes no value
        {"-platform=offscreen"}, // Qt would not take it
        {"--display=:1"},
    };
    for (const auto& line : lines) {
        const ConfiguratorCommandLine result = parse(line);
        EXPECT_EQ(result.action, Action::Refuse) << joined(line);
        // A refusal must carry a text, so that the caller has something to tell the user.
        EXPECT_FALSE(result.text.isEmpty()) << joined(line);
    }
}
} // namespace
