/*
 * Turns the raw argument list into one verdict: run, show help, show the version, or refuse with a
 * reason. A table describes the options Qt handles itself, so that the parser accepts them and
 * lists them in the help, while their values are left for QApplication. The checks run in a fixed
 * order and the first that applies decides: syntax errors, then the equals form Qt would not
 * understand, then help, version and stray arguments. Nothing is printed here; the caller acts on
 * the result.
 */
#include "shell/ConfiguratorCommandLine.h"

#include "ZeltVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// One row of the table below. It feeds both the parser's option list and the check of the equals
// form, so a new row takes part in both.
struct QtOption {
    const char* name;
    const char* valueName; // nullptr for a flag
    const char* description;
    bool equalsForm = false; // Qt also takes the value as -name=value
};

// The standard options of QGuiApplication, QApplication and the X11 platform
// that QApplication removes from the command line before the program sees it.
constexpr QtOption kQtOptions[] = {
    {"platform", "name[:options]", "Qt platform plugin to use (xcb, wayland, offscreen, ...)."},
    {"platformpluginpath", "path", "Folder to load the platform plugin from."},
    {"platformtheme", "name", "Qt platform theme to use."},
    {"plugin", "name", "Additional Qt generic plugin to load."},
    {"display", "host:screen", "X11 display to use instead of $DISPLAY."},
    {"qwindowgeometry", "geometry", "Geometry of the main window (WxH+X+Y)."},
    {"qwindowicon", "file", "Icon of the main window."},
    {"qwindowtitle", "title", "Title of the main window."},
    {"style", "style", "Widget style (Fusion, Windows, ...).", true},
    {"stylesheet", "file", "Qt style sheet applied to the application.", true},
    {"session", "id", "Restore the given session."},
    {"reverse", nullptr, "Lay the interface out right to left."},
    {"widgetcount", nullptr, "Print how many widgets were left undestroyed at the end."},
    {"nograb", nullptr, "Never grab the mouse or keyboard (X11)."},
    {"sync", nullptr, "Run X11 requests synchronously, for debugging."},
};

// Converted with fromLatin1 for the parser, so the text has to stay within Latin-1; a UTF-8
// character outside ASCII would come out garbled.
constexpr const char* kDescription = "Configures and watches up to eight ZELT relays, each on its own serial\n"
                                     "line speaking Modbus RTU. Beside --help and --version the options are\n"
                                     "Qt's standard ones, also accepted with one dash (-platform offscreen).\n"
                                     "\n"
                                     "Files:\n"
                                     "  ~/.config/ZELT Configurator/ZELTConfiguration.conf  the per-user profile\n"
                                     "  ~/.config/ZELT Configurator/ports/COMn  links naming the line of COMn\n"
                                     "                                          (otherwise /dev/ttyS<n-1>)\n"
                                     "\n"
                                     "Exit status: 0 on a normal end, 1 when the program cannot start,\n"
                                     "64 for an invalid command line.";

// The parser takes -name=value for every option, Qt only for some: another
// would reach QApplication unrecognised and be dropped.
QString unsupportedEqualsForm(const QStringList& arguments) {
    // Returns the reason for the first offending argument, or an empty string when there is none.
    // For -platform=offscreen the equals sign is at index 9, the name becomes "platform", and the
    // reason reads: write '-platform offscreen', not '-platform=offscreen'. An argument such as
    // --style=Fusion passes, because its row allows the form.
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--"))
            break;
        // The first equals sign ends the name; later ones belong to the value, as in
        // -stylesheet=a=b.css.
        const qsizetype equals = argument.indexOf(u'=');
        if (!argument.startsWith(u'-') || equals < 0)
            continue;
        // One or two leading dashes are stripped, because the parser accepts both spellings.
        const QString name = argument.left(equals).remove(QRegularExpression(QStringLiteral("^--?")));
        for (const QtOption& option : kQtOptions) {
            // Flags are skipped here: the parser has already refused a value attached to one.
            if (option.valueName && !option.equalsForm && name == QString::fromLatin1(option.name))
                return QStringLiteral("write '-%1 %2', not '%3'").arg(name, argument.mid(equals + 1), argument);
        }
    }
    return {};
}

} // namespace

ConfiguratorCommandLine parseConfiguratorCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Without this mode a single dash introduces a cluster of one-letter options, and -platform
    // would be read as -p, -l, -a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Help and version are ordinary options tested with isSet below, since parse() neither prints
    // anything nor ends the program.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Show this text and end."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    for (const QtOption& option : kQtOptions) {
        // An empty value name is what makes the option a flag; with any other name the parser
        // demands a value.
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString::fromLatin1(option.description),
                                            QString::fromLatin1(option.valueName ? option.valueName : "")));
    }

    // The action starts as Run and keeps that value when none of the branches below applies.
    ConfiguratorCommandLine result;
    if (!parser.parse(arguments)) {
        // A syntax error outranks a request for help: --help together with an unknown option is
        // refused.
        result.action = ConfiguratorCommandLine::Action::Refuse;
        result.text = parser.errorText();
    } else if (const QString error = unsupportedEqualsForm(arguments.mid(1)); !error.isEmpty()) {
        // The program name was cut off before this check, so an equals sign in it cannot matter.
        result.action = ConfiguratorCommandLine::Action::Refuse;
        result.text = error;
    } else if (parser.isSet(help)) {
        result.action = ConfiguratorCommandLine::Action::ShowHelp;
        // The parser names the program only from a QCoreApplication, which
        // does not exist yet.
        result.text = QStringLiteral("Usage: zelt-configurator [options]\n") + parser.helpText().section(u'\n', 1);
    } else if (parser.isSet(version)) {
        result.action = ConfiguratorCommandLine::Action::ShowVersion;
        result.text = QStringLiteral("zelt-configurator " ZELT_VERSION "\n");
    } else if (!parser.positionalArguments().isEmpty()) {
        // Reached only without help or version, so "--help extra" still shows the help. Only the
        // first stray argument is named.
        result.action = ConfiguratorCommandLine::Action::Refuse;
        result.text = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    }
    return result;
}
