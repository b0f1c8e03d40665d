/*
 * Builds bash scripts out of text fragments and runs them beside the Qt event loop. The fragments
 * are joined in order and share one shell, so the window id that waitForWindow leaves in the
 * variable w can be used by those after it. Results come back as KEY=VALUE lines on stdout, which
 * field picks out.
 */
#include "XInput.h"

#include "ShellFixture.h"

#include <QDir>
#include <QProcess>

CommandResult runScript(const QString& script, int timeoutMs) {
    CommandResult result;
    QProcess process;
    // With set -e the first failing command ends the script, and its code becomes the exit code.
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("set -e\n") + script});
    if (!process.waitForStarted(10000))
        return result;
    // A blocking wait would stop this process's own windows from handling the input that the
    // script sends.
    result.finished = runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A killed script counts as a crash exit and gives -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString clickAt(QPoint global) {
    return QStringLiteral("xdotool mousemove --sync %1 %2 click 1\n").arg(global.x()).arg(global.y());
}

QString doubleClickAt(QPoint global) {
    return QStringLiteral("xdotool mousemove --sync %1 %2 click --repeat 2 --delay 80 1\n")
        .arg(global.x())
        .arg(global.y());
}

// Tries ten times a second, so 20 seconds make 200 tries, plus the time the searches take. The "||
// true" keeps a failed search from ending the script under set -e; running out of tries exits with
// code 3.
QString waitForWindow(const QString& titleRegex, int timeoutSeconds) {
    // xdotool's --sync would wait without end; poll within a deadline instead.
    return QStringLiteral("for i in $(seq %1); do\n"
                          "  w=$(xdotool search --onlyvisible --name '%2' 2>/dev/null | head -n1) || true\n"
                          "  [ -n \"$w\" ] && break; sleep 0.1\n"
                          "done\n"
                          "[ -n \"$w\" ] || { echo 'no window %2' >&2; exit 3; }\n")
        .arg(timeoutSeconds * 10)
        .arg(titleRegex);
}

// As part of an && and || chain, a search that finds nothing prints 0 instead of stopping the
// script.
QString reportShown(const QString& titleRegex, const QString& key) {
    return QStringLiteral("xdotool search --onlyvisible --name '%1' >/dev/null && echo %2=1 || echo %2=0\n")
        .arg(titleRegex, key);
}

QString closeRequest(unsigned long long id) { return QStringLiteral("wmctrl -i -c 0x%1\n").arg(id, 0, 16); }

QString screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // An empty fragment adds nothing to the script, so callers can append it unconditionally.
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    return QStringLiteral("import -window root '%1' || true\n").arg(QDir(folder).filePath(name));
}

// The first matching line wins. The "=" belongs to the prefix, so key "x" finds "x=500" but not
// "xy=1".
QString field(const QString& out, const QString& key) {
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}
