// The configurator in a real X session (Xvfb with openbox): input sent with
// xdotool waits in the X server's queue like a user's, and windows get the
// window manager's frame. A bulk transfer drops the input that arrives while
// it runs and refuses a close request; the progress window is 280 x 60
// outside with no system menu; the edit dialog's first key replaces the value.
#include "FrameFixture.h"
#include "PanelTestEnvironment.h"
#include "ShellFixture.h"
#include "XInput.h"
#include "model/ValueFormat.h"
#include "model/ValueParser.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"

#include "shell/ParameterTransferCommands.h"
#include "views/CZELTConfigurationView.h"
#include "views/ParameterGroupPanel.h"
#include "views/ParameterListCtrl.h"
#include "views/ProgressDialog.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {
ProgressDialog* progressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

constexpr const char* kProgressTitle = "^Считывание/запись параметров";
} // namespace

class XWindowTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<SimulatedRelay> relay_;
    std::unique_ptr<FrameFixture> app_;
    int reads_ = 0;

    bool start() {
        relay_ = std::make_unique<SimulatedRelay>();
        if (!relay_->startPty())
            return false;
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay_->ptyPath()));
        app_ = std::make_unique<FrameFixture>();
        app_->frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&app_->frame))
            return false;
        app_->connectDevice(0, 1, 4);
        reads_ = 0;
        app_->frame.commands().setAction(CommandId::ReadDeviceParameters, [this](CMainFrame& frame) {
            ++reads_;
            runReadDeviceParameters(frame);
        });
        // The toolbar button follows the link once the event loop goes idle.
        QAction* read = app_->frame.commandAction(CommandId::ReadDeviceParameters);
        return runEventLoopUntil([read] { return read->isEnabled(); });
    }

    QPoint readButton() const {
        QAction* read = app_->frame.commandAction(CommandId::ReadDeviceParameters);
        return centreOf(app_->frame.toolBar()->widgetForAction(read));
    }

    // Runs the event loop until no transfer is running.
    static bool transferOver(int timeoutMs = 60000) {
        return runEventLoopUntil([] { return progressWindow() == nullptr; }, timeoutMs);
    }

private slots:
    void cleanup() {
        app_.reset();
        relay_.reset();
    }

    // Clicks on "Считать параметры ..." while a read runs start no more reads,
    // neither during it nor after it; a click after it reads again.
    void clicksDuringAReadAreDropped() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        const QPoint button = readButton();
        // Two more clicks while the progress window shows; then say whether it
        // still showed after them, so they surely fell into the transfer.
        const CommandResult clicks = runScript(
            clickAt(button) + waitForWindow(QString::fromUtf8(kProgressTitle)) +
            QStringLiteral("xdotool click --repeat 2 --delay 150 1\n") + screenshot(QStringLiteral("progress.png")) +
            reportShown(QString::fromUtf8(kProgressTitle), QStringLiteral("during")));
        QVERIFY2(clicks.ok(), qPrintable(clicks.err));
        QVERIFY(transferOver());
        QCOMPARE(field(clicks.out, QStringLiteral("during")), QStringLiteral("1"));
        QCOMPARE(reads_, 1);
        // What the X server still held is delivered by now: a click sent
        // afterwards is handled after it, and it reads once more.
        QVERIFY(runScript(clickAt(button) + waitForWindow(QString::fromUtf8(kProgressTitle))).ok());
        QVERIFY(transferOver());
        QCOMPARE(reads_, 2);
    }

    // The window manager's close request during a transfer is refused, and
    // does not come back after it; afterwards it closes the window.
    void closeDuringATransferIsRefused() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        const unsigned long long frameId = app_->frame.winId();
        const CommandResult close = runScript(clickAt(readButton()) + waitForWindow(QString::fromUtf8(kProgressTitle)) +
                                              closeRequest(frameId) + QStringLiteral("sleep 0.3\n") +
                                              reportShown(QString::fromUtf8(kProgressTitle), QStringLiteral("during")));
        QVERIFY2(close.ok(), qPrintable(close.err));
        QVERIFY(transferOver());
        QCOMPARE(field(close.out, QStringLiteral("during")), QStringLiteral("1"));
        QCOMPARE(reads_, 1);
        runEventLoopUntil([] { return false; }, 1000); // a close that was only deferred would arrive now
        QVERIFY(app_->frame.isVisible());
        QVERIFY(runScript(closeRequest(frameId)).ok());
        QVERIFY(runEventLoopUntil([this] { return !app_->frame.isVisible(); }, 10000));
    }

    // Outer size and position as the X server has them: the window manager
    // adds no frame (no caption buttons, no system menu) to the 280 x 60 window.
    void progressWindowIs280x60Outside() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        const CommandResult query = runScript(
            clickAt(readButton()) + waitForWindow(QString::fromUtf8(kProgressTitle)) +
            QStringLiteral("xwininfo -id \"$w\" | sed -n 's/^ *Absolute upper-left X: *\\(.*\\)/x=\\1/p;"
                           "s/^ *Absolute upper-left Y: *\\(.*\\)/y=\\1/p;s/^ *Width: *\\(.*\\)/width=\\1/p;"
                           "s/^ *Height: *\\(.*\\)/height=\\1/p'\n"
                           "echo extents=$(xprop -id \"$w\" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')\n") +
            screenshot(QStringLiteral("progress-frame.png")));
        QVERIFY2(query.ok(), qPrintable(query.err));
        QVERIFY(transferOver());
        QCOMPARE(field(query.out, QStringLiteral("x")), QStringLiteral("500"));
        QCOMPARE(field(query.out, QStringLiteral("y")), QStringLiteral("500"));
        QCOMPARE(field(query.out, QStringLiteral("width")), QStringLiteral("280"));
        QCOMPARE(field(query.out, QStringLiteral("height")), QStringLiteral("60"));
        const QString extents = field(query.out, QStringLiteral("extents"));
        QVERIFY2(extents.isEmpty() || extents == QStringLiteral("0,0,0,0"), qPrintable(extents));
    }

    // A double click on a parameter opens the dialog; the first key typed
    // replaces the preselected default and Enter writes what was typed.
    void editDialogTakesTheFirstKey() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        app_->selectGroup(0, 0);
        auto& panel = dynamic_cast<ParameterGroupPanel&>(*app_->view().panel(PanelKind::GroupParameters));
        ParameterListCtrl* list = panel.parameterList();
        int row = -1;
        const ParameterDescriptor* descriptor = nullptr;
        for (int candidate = 0; candidate < list->rowCount() && row < 0; ++candidate) {
            const ParameterDescriptor* d = list->rowData(candidate);
            if (!d || formatValue(d->flags, d->defaultValue) == " 3")
                continue;
            for (const LegalValue& legal : legalValues(*d))
                if (legal.text == " 3") {
                    row = candidate;
                    descriptor = d;
                }
        }
        QVERIFY2(row >= 0, "no parameter in the group takes 3");
        relay_->setParameter(descriptor->number, descriptor->defaultValue);
        QVERIFY(list->isVisible());
        const QPoint cell = list->viewport()->mapToGlobal(list->rowRect(row).center());

        const CommandResult edit = runScript(doubleClickAt(cell) + waitForWindow(QStringLiteral("^Редактирование")) +
                                             screenshot(QStringLiteral("edit-dialog.png")) +
                                             QStringLiteral("xdotool windowactivate --sync \"$w\"\n"
                                                            "xdotool key --clearmodifiers 3 Return\n"));
        QVERIFY2(edit.ok(), qPrintable(edit.err));
        QVERIFY(runEventLoopUntil([&] { return relay_->parameter(descriptor->number) == 3; }, 10000));
        QCOMPARE(int(app_->record(0).values().parameter(descriptor->number)), 3);
        QVERIFY(prompts.messages().empty());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    XWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "XWindowTest.moc"
