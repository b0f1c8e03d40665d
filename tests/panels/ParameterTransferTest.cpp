// The bulk read and write commands through the main window against the
// simulated relay: the progress window, its positions in transfer order, the
// values that arrive, the one message for a parameter without reply, and a
// window that stays live (clock ticking) but cannot close during a transfer.
#include "FrameFixture.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"

#include "PanelTestEnvironment.h"
#include "shell/ParameterTransferCommands.h"
#include "views/ProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <set>

namespace {
// Watches for the progress window and records what it shows.
class ProgressWatcher : public QObject {
public:
    // Listens to the whole application, because the command creates the progress window itself and
    // a test has no pointer to it beforehand. The filter goes away with the watcher, so one on the
    // stack stops listening when its test ends.
    ProgressWatcher(QLabel& clock) : clock_(clock) { qApp->installEventFilter(this); }

    bool seen = false;
    QString title;
    QPoint position;
    QRect barGeometry;
    int barMaximum = -1;
    int initialValue = -1;
    std::vector<int> changes; // every new bar position, in order
    std::set<QString> clockTexts;

protected:
    // Reads the window's state at its first Show event, then follows the bar through valueChanged.
    // That signal comes only for a new value, so setting 0 on a bar already at 0 adds nothing to
    // changes. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<ProgressDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && !seen) {
            seen = true;
            title = dialog->windowTitle();
            position = dialog->pos();
            barGeometry = dialog->bar()->geometry();
            barMaximum = dialog->bar()->maximum();
            initialValue = dialog->bar()->value();
            connect(dialog->bar(), &QProgressBar::valueChanged, this, [this](int value) {
                changes.push_back(value);
                clockTexts.insert(clock_.text());
            });
        }
        return false;
    }

private:
    QLabel& clock_;
};

// Notes whether the progress window was still on screen when a message showed.
class PromptsSeeingProgress : public ScopedScriptedPrompts {
public:
    bool progressShownDuringMessage = false;
    // Looks at the windows first and then lets the base class answer, so the flag describes the
    // screen at the moment the message is raised.
    MessageAnswer showMessage(const PromptMessage& message) override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<ProgressDialog*>(widget) && widget->isVisible())
                progressShownDuringMessage = true;
        return ScopedScriptedPrompts::showMessage(message);
    }
};

// The numbers a bulk read is expected to ask for, in rising order. Entries whose maximum is 0 are
// left out, which leaves 96 of 105. The catalogue is indexed by row, hence the step through
// numberToRow.
std::vector<int> readNumbers() {
    std::vector<int> numbers;
    for (int number = 0; number < kParameterCount; ++number)
        if (catalogueRow(numberToRow[number]).maximum != 0)
            numbers.push_back(number);
    return numbers;
}
} // namespace

class ParameterTransferTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    // The frame talks to this relay over a pseudo-terminal, so cleanup() takes the frame down
    // first.
    std::unique_ptr<SimulatedRelay> relay_;
    std::unique_ptr<FrameFixture> app_;

    // The order matters: the pseudo-terminal must exist before port 1 can be linked to its path,
    // and the link must be there before device 0 connects through it. The connection counts as
    // ready once the read command is enabled. The result is false if that takes longer than 3
    // seconds or the terminal cannot be started.
    bool start(SimOptions options = {}) {
        relay_ = std::make_unique<SimulatedRelay>(options);
        if (!relay_->startPty())
            return false;
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay_->ptyPath()));
        app_ = std::make_unique<FrameFixture>();
        app_->connectDevice(0, 1);
        return QTest::qWaitFor([this] { return app_->frame.commands().isEnabled(CommandId::ReadDeviceParameters); },
                               3000);
    }

private slots:
    void cleanup() {
        app_.reset();
        relay_.reset();
    }

    void readFollowsNumberOrderAndKeepsTheWindowLive() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        // The cast wraps: number 104 gives 104 * 7 + 3 = 731, stored as 219. The 105 results still
        // differ from one another, because 7 and 256 have no common factor, so a value stored
        // under the wrong number is noticed.
        for (int number = 0; number < kParameterCount; ++number)
            relay_->setParameter(number, static_cast<std::uint8_t>(number * 7 + 3));
        ProgressWatcher watcher(*app_->frame.clockPane());
        // Starts as true, so the check after the transfer also fails if the timer never fires.
        bool closed = true;
        // Fires from the event loop that the transfer keeps running; close() must be refused at
        // that point and return false.
        QTimer::singleShot(1500, &app_->frame, [&] { closed = app_->frame.close(); });

        QVERIFY(app_->runTransfer(CommandId::ReadDeviceParameters, prompts));

        QVERIFY(watcher.seen); // the first run's window
        QCOMPARE(watcher.title, QStringLiteral("Считывание/запись параметров..."));
        QCOMPARE(watcher.position, QPoint(500, 500));
        QCOMPARE(watcher.barGeometry, QRect(12, 12, 258, 16));
        QCOMPARE(watcher.barMaximum, 105);
        QCOMPARE(watcher.initialValue, 0);
        // Bar positions are parameter numbers, so they jump over the ones not read and reach 104
        // after 95 changes.
        std::vector<int> expected = readNumbers();
        QCOMPARE(expected.size(), std::size_t{96});
        QCOMPARE(expected.front(), 0); // set while the bar already shows 0
        expected.erase(expected.begin());
        QCOMPARE(watcher.changes, expected);
        QCOMPARE(watcher.changes.back(), 104);
        QVERIFY2(watcher.clockTexts.size() >= 2, "the clock stood still during the transfer");
        QVERIFY(!closed);
        QVERIFY(app_->frame.isVisible());
        QVERIFY(QApplication::topLevelWidgets().size() > 0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ProgressDialog*>(widget)); // destroyed after the command

        const DeviceValues values = app_->record(0).values();
        for (int number : readNumbers())
            QCOMPARE(int(values.parameter(number)), int(relay_->parameter(number)));
    }

    // Input reaching the windows while a transfer pumps is dropped; a modal
    // box opened meanwhile (as a message posted from a worker thread) still
    // takes its input, so it can be answered.
    void inputDuringATransferDroppedButAModalBoxAnswers() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        int reads = 0;
        // Wraps the real read in a counter, so a second start caused by the click below would
        // leave reads at 2.
        app_->frame.commands().setAction(CommandId::ReadDeviceParameters, [&reads](CMainFrame& frame) {
            ++reads;
            runReadDeviceParameters(frame);
        });
        QWidget* readButton =
            app_->frame.toolBar()->widgetForAction(app_->frame.commandAction(CommandId::ReadDeviceParameters));
        // The button must be enabled before the transfer starts; otherwise the click would be
        // ignored for that reason and prove nothing.
        app_->frame.updateCommandStates();
        QVERIFY(readButton->isEnabled());
        int answer = -1;
        // Runs inside the transfer's event loop. The click and Ctrl+O must have no effect;
        // box.exec() then starts a nested loop, and the transfer cannot go on until the box is
        // closed.
        QTimer::singleShot(300, &app_->frame, [&] {
            QTest::mouseClick(readButton, Qt::LeftButton);
            QTest::keyClick(&app_->frame, Qt::Key_O, Qt::ControlModifier); // the file dialog's accelerator
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Конфигуратор ЗЕЛТ"), QStringLiteral("Сообщение"),
                            QMessageBox::Ok);
            QTimer::singleShot(100, &box, [&box] { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); });
            QTimer::singleShot(5000, &box, [&box] { box.hide(); }); // the click was dropped: end, not hang
            answer = box.exec();
        });

        app_->frame.commands().run(CommandId::ReadDeviceParameters);
        // The answer is still -1 if the callback never ran, and is not Ok if the second timer had
        // to hide the box.
        QCOMPARE(answer, int(QMessageBox::Ok));
        QCOMPARE(reads, 1);
        QVERIFY(prompts.fileRequests().empty());
    }

    void writeStepsThroughEveryRow() {
        ScopedScriptedPrompts prompts;
        QVERIFY(start());
        for (int row = 0; row < kParameterCount; ++row)
            app_->record(0).setParameterValue(row, static_cast<std::uint8_t>(row + 100));
        ProgressWatcher watcher(*app_->frame.clockPane());

        QVERIFY(app_->runTransfer(CommandId::WriteDeviceParameters, prompts));

        std::vector<int> expected;
        // Here the bar counts rows, not parameter numbers, and it does not skip rows that are not
        // sent.
        for (int row = 1; row < kParameterCount; ++row)
            expected.push_back(row);
        QCOMPARE(watcher.changes, expected); // 105 positions with the initial 0
        for (int row = 0; row < kParameterCount; ++row) {
            const ParameterDescriptor& descriptor = catalogueRow(row);
            // Only rows with BulkWriteFlag may reach the relay; for the others it must not hold
            // the record's value.
            if (descriptor.flags & BulkWriteFlag)
                QCOMPARE(int(relay_->parameter(descriptor.number)), row + 100);
            else
                QVERIFY(int(relay_->parameter(descriptor.number)) != row + 100);
        }
    }

    void unansweredParameterReportedOnce_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        // The messages give the number in decimal: 0x1A is 26 and 0x20 is 32.
        QTest::newRow("read") << CommandId::ReadDeviceParameters << "Ошибка считывания параметра П26";
        QTest::newRow("write") << CommandId::WriteDeviceParameters << "Ошибка записи параметра П32";
    }
    void unansweredParameterReportedOnce() {
        QFETCH(int, command);
        QFETCH(QString, message);
        PromptsSeeingProgress prompts;
        SimOptions options;
        // 0x40 comes later in both orders: only the first unanswered one is named.
        options.mutedParameters = {command == CommandId::ReadDeviceParameters ? 0x1A : 0x20, 0x40};
        QVERIFY(start(options));
        // The neighbours of 0x1A get known values; 0x1B comes after it in number order and shows
        // that the read continued past the missing reply.
        relay_->setParameter(0x19, 0x55);
        relay_->setParameter(0x1B, 0x66);

        app_->frame.commands().run(command);

        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages[0].text), message);
        QCOMPARE(QString::fromStdString(messages[0].caption), QStringLiteral("Предупреждение"));
        QCOMPARE(messages[0].icon, MessageIcon::Error);
        QVERIFY(prompts.progressShownDuringMessage);
        if (command == CommandId::ReadDeviceParameters) {
            // The transfer went on around the parameter without reply.
            QCOMPARE(int(app_->record(0).values().parameter(0x19)), 0x55);
            QCOMPARE(int(app_->record(0).values().parameter(0x1B)), 0x66);
        }
    }
};

QTEST_MAIN(ParameterTransferTest)
#include "ParameterTransferTest.moc"
