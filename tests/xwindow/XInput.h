// Real input and window queries through the X server, for tests running
// under run-under-x: each call runs a shell command (xdotool, wmctrl, xwininfo,
// import) as a child process while this process's event loop keeps running,
// so the command can wait for windows this process has still to show.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

struct CommandResult {
    bool finished = false; // false when it was still running at the deadline (then killed)
    int exitCode = -1;
    QString out;
    QString err;
    bool ok() const { return finished && exitCode == 0; }
};

// Starts `script` with bash -c and runs the event loop until it ends or
// `timeoutMs` passes.
CommandResult runScript(const QString& script, int timeoutMs = 60000);

// Shell fragments for scripts.
QString clickAt(QPoint global);       // moves the pointer there and clicks once
QString doubleClickAt(QPoint global); // the same with a double click
// Waits (bounded) until a visible window whose title matches `titleRegex`
// exists; prints its id.
QString waitForWindow(const QString& titleRegex, int timeoutSeconds = 20);

// Prints KEY=1 while a visible window whose title matches `titleRegex` exists, KEY=0 otherwise.
QString reportShown(const QString& titleRegex, const QString& key);

// The window manager's close request for window `id`, as its close button sends.
QString closeRequest(unsigned long long id);

// Writes a screenshot of the whole screen to ZELT_SCREENSHOT_DIR/name (when set).
QString screenshot(const QString& name);
// "KEY=VALUE" lines of `out` as a map lookup; empty when absent.
QString field(const QString& out, const QString& key);
