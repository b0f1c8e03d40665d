// Start-up of the whole application: the profile is read from the user's
// configuration folder, the Qt prompts are installed, the frame shows with
// its title, and closing the window ends the event loop.
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "shell/ConfiguratorApp.h"
#include "shell/QtPrompts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int failures = 0;

// A failed check is counted and the run goes on, so one run reports several failures.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Declared first and so destroyed last: the folder is removed only after the application
    // object is gone.
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    // Both variables must be set before the application is built, so that it looks for its profile
    // in the temporary folder and not in the real user's.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    QDir().mkpath(config + QStringLiteral("/ZELT Configurator"));
    QFile profile(config + QStringLiteral("/ZELT Configurator/ZELTConfiguration.conf"));
    if (!profile.open(QIODevice::WriteOnly))
        return 2;
    // The space in the section name is written as %20, as QSettings escapes it. Only device 2 has
    // keys, which leaves device 1 to show the defaults, and the three values differ so that
    // mixed-up fields would be noticed.
    profile.write("[ZELT%20Configurator]\nDevice2_COMPort=5\nDevice2_Address=6\nDevice2_COMSpeed=4\n");
    // Closing flushes the buffered text, so the application finds a complete file.
    profile.close();

    ConfiguratorApp application(argc, argv);
    check(application.InitInstance(), "start-up succeeds");
    CMainFrame* frame = application.mainFrame();
    check(frame && frame->isVisible(), "the main window is shown");
    // check() does not stop the run, and everything below dereferences the frame.
    if (!frame)
        return 1;
    check(frame->windowTitle() == QStringLiteral("Конфигуратор ЗЕЛТ"), "window title");
    check(QCoreApplication::organizationName() == QStringLiteral("ZELT Configurator"), "organisation");
    check(QCoreApplication::applicationName() == QStringLiteral("ZELTConfiguration"), "application name");
    // The cast is done on the address because a failed pointer cast gives null, where a reference
    // cast would throw.
    check(dynamic_cast<QtPrompts*>(&prompts()) != nullptr, "the Qt prompts are installed");
    const DeviceRecord& device2 = frame->GetConfigurationDoc()->devices[2];
    check(device2.comPortChoice == 5 && device2.addressChoice == 6 && device2.speedChoice == 4,
          "device 2's line choices come from the user's profile");
    check(frame->GetConfigurationDoc()->devices[1].comPortChoice == 0, "absent keys give the defaults");

    // Qt's own texts are Russian whatever the environment's language.
    check(application.qtTranslationLoaded(), "Qt's Russian translation is loaded");
    // The box is never shown; its buttons take their texts when they are created, so this must
    // follow InitInstance().
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    check(box.button(QMessageBox::Yes)->text() == QStringLiteral("&Да"), "standard button Yes reads Да");
    check(box.button(QMessageBox::Cancel)->text() == QStringLiteral("Отмена"), "standard button Cancel reads Отмена");
    // translate() returns the source text when it finds no translation, so a missing one would
    // give "Save As" here.
    check(QCoreApplication::translate("QFileDialog", "Save As") == QStringLiteral("Сохранить как"),
          "the file dialog's caption is Russian");

    // Queued before exec(), which blocks: the timer fires only once the event loop runs, and
    // without it the test would never end.
    QTimer::singleShot(300, frame, &QWidget::close);
    check(application.exec() == 0, "closing the main window ends the program");
    std::printf("%s\n", failures == 0 ? "PASS" : "FAILED");
    // Exit code 0 means every check passed, 1 a failed check or no frame, and 2 that the profile
    // could not be written.
    return failures == 0 ? 0 : 1;
}
