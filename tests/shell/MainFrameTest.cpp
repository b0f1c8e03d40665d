// The main frame: start state, menus and toolbar, command enabling and
// dispatch, the status-bar prompts and clock, pane switching, About.
#include "ShellFixture.h"
#include "ShellTestMain.h"

#include "platform/Clock.h"
#include "shell/AboutDialog.h"
#include "shell/StatusPrompts.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

namespace {

// Writes separators as "-", so one list comparison covers texts, order and grouping.
QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Gives the button the toolbar made for the action; Qt returns null for an action that is not in
// the toolbar.
QWidget* toolButton(CMainFrame& frame, int id) { return frame.toolBar()->widgetForAction(frame.commandAction(id)); }

// Goes through the ids in rising order, so the expected lists must be sorted the same way.
// Comparing the whole list also catches a command that is enabled when it should not be.
QStringList enabledCommands(CMainFrame& frame) {
    QStringList enabled;
    for (int id = CommandId::First; id <= CommandId::Last; ++id) {
        if (frame.commandAction(id)->isEnabled())
            enabled << QString::number(id);
    }
    return enabled;
}

} // namespace

class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void startState();
    void menusAndToolbar();
    void toolbarButtonsHaveNoToolTips();
    void enablingFollowsLinkAndRecording();
    void commandsRunOnlyWhenEnabled();
    void oscilloscopeRefreshAfterLoad();
    // QtTest calls the slot ending in _data first and then runs the slot of the same name once for
    // each row.
    void statusPromptTexts_data();
    void statusPromptTexts();
    void hoverShowsStatusPrompt();
    void clockShowsLocalTimeFromStart();
    void f6MovesFocusBetweenPanes();
    void viewMenuAndAbout();
};

// Checks the frame as it comes up, before any input: place and sizes, closed nodes with lamp
// picture 0, the summary panel and device 0 as the current record.
void MainFrameTest::startState() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    QCOMPARE(shell.frame.windowTitle(), QStringLiteral("Конфигуратор ЗЕЛТ"));
    QCOMPARE(shell.frame.pos(), QPoint(200, 200));
    QCOMPARE(shell.frame.size(), QSize(972, 680));
    QCOMPARE(shell.tree().width(), 230);
    QCOMPARE(shell.frame.splitter()->widget(1), &shell.view());

    QCOMPARE(shell.tree().currentItem(), shell.node(0));
    for (int device = 0; device < 8; ++device) {
        QVERIFY(!shell.node(device)->isExpanded());
        QCOMPARE(CControlTreeView::itemImage(shell.node(device)), 0);
    }
    // The tree's first selection happens before the view exists.
    QCOMPARE(shell.view().currentPanel(), 0);
    QCOMPARE(shell.document.currentDevice, 0);
    // With no link the two transfer commands, 32771 and 32772, are off. The four file commands
    // need no link.
    QCOMPARE(enabledCommands(shell.frame), QStringList({"32773", "32774", "32775", "32776"}));
}

// Needs no visible window, because the menus, toolbar and icons exist once the frame is
// constructed.
void MainFrameTest::menusAndToolbar() {
    ShellFixture shell;
    const QList<QAction*> popups = shell.frame.menuBar()->actions();
    QCOMPARE(actionTexts(popups), QStringList({"&Файл", "&Устройство", "&Вид", "&Помощь"}));
    // In a menu text Qt shows the part after the tab as the shortcut. Of these entries only the
    // first carries one.
    QCOMPARE(actionTexts(popups[0]->menu()->actions()),
             QStringList({"&Загрузить параметры...\tCtrl+O", "Сохранить &параметры...", "-",
                          "Загрузить осциллограмму...", "Сохранить осциллограмму...", "Экспорт осциллограммы в CSV...",
                          "Экспорт изображения осциллографа...", "-", "Recent File", "-", "В&ыход"}));
    QCOMPARE(actionTexts(popups[1]->menu()->actions()),
             QStringList({"Считать параметры ...", "Записать параметры..."}));
    QCOMPARE(actionTexts(popups[2]->menu()->actions()), QStringList({"&Панель", "&Строка Статуса"}));
    QCOMPARE(actionTexts(popups[3]->menu()->actions()), QStringList({"&О программе..."}));

    const QList<QAction*> file = popups[0]->menu()->actions();
    // Compares pointers: menu and toolbar must hold the same action object, so that enabling or
    // disabling it once works in both places.
    QCOMPARE(file[0], shell.frame.commandAction(CommandId::LoadParameterFile));
    QCOMPARE(file[1], shell.frame.commandAction(CommandId::SaveParameterFile));
    QCOMPARE(file[3], shell.frame.commandAction(CommandId::LoadOscillogramFile));
    QCOMPARE(file[4], shell.frame.commandAction(CommandId::SaveOscillogramFile));
    // The two exports are told by the id stored in the action's data; neither has a toolbar
    // button.
    QCOMPARE(file[5]->data().toInt(), CommandId::ExportOscillogramCsv);
    QCOMPARE(file[6]->data().toInt(), CommandId::ExportOscilloscopeImage);
    QVERIFY(!file[8]->isEnabled()); // "Recent File"
    // A pass over the command states must leave the placeholder entry disabled.
    shell.frame.updateCommandStates();
    QVERIFY(!file[8]->isEnabled());
    QCOMPARE(file[10]->statusTip(), QStringLiteral("Завершение приложения"));

    // Three groups: parameter files | device transfer | oscillogram save, load.
    QStringList toolbar;
    for (const QAction* action : shell.frame.toolBar()->actions())
        toolbar << (action->isSeparator() ? QStringLiteral("|") : action->data().toString());
    QCOMPARE(toolbar, QStringList({"32773", "32774", "|", "32771", "32772", "|", "32776", "32775"}));
    QCOMPARE(shell.frame.toolBar()->iconSize(), QSize(16, 15));
    for (int id = CommandId::First; id <= CommandId::Last; ++id) {
        // QIcon may return a smaller pixmap than asked for but does not enlarge one, so the size
        // check fails for an icon without a picture of at least 16 x 15.
        const QPixmap image = shell.frame.commandAction(id)->icon().pixmap(QSize(16, 15));
        QCOMPARE(image.size(), QSize(16, 15));
        QVERIFY(!image.toImage().isNull());
    }
}

// Qt uses an action's text as its tool tip by default, so the absence of tips has to be arranged
// and can be lost by accident.
void MainFrameTest::toolbarButtonsHaveNoToolTips() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    for (int id = CommandId::First; id <= CommandId::Last; ++id) {
        QWidget* button = toolButton(shell.frame, id);
        const QPoint centre = button->rect().center();
        // Sending the help event directly asks for the tip at once, without waiting for the hover
        // delay.
        QHelpEvent request(QEvent::ToolTip, centre, button->mapToGlobal(centre));
        QApplication::sendEvent(button, &request);
        QVERIFY2(QToolTip::text().isEmpty(), qPrintable(QToolTip::text()));
    }
}

// Steps through the enabling rules: the transfers need a link, the oscillogram commands need a
// record that is not recording, and the parameter file commands stay on throughout. The state is
// taken from the current device only.
void MainFrameTest::enablingFollowsLinkAndRecording() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    const QStringList all{"32771", "32772", "32773", "32774", "32775", "32776"};

    // The enabling is brought up to date whenever the event loop goes idle.
    auto settlesTo = [&shell](const QStringList& expected) {
        return runEventLoopUntil([&] { return enabledCommands(shell.frame) == expected; });
    };
    shell.document.devices[0].setLinkState(1);
    QVERIFY(settlesTo(all));
    shell.document.devices[0].setLinkState(0);
    QVERIFY(settlesTo({"32773", "32774", "32775", "32776"}));

    // Device 0 has no link at this point either, so both pairs are off and only the parameter file
    // commands remain.
    shell.document.devices[0].scope.recording = true;
    QVERIFY(settlesTo({"32773", "32774"}));

    // Another device, connected and idle, is the current record once selected.
    shell.document.devices[1].setLinkState(1);
    shell.click(shell.node(1));
    QCOMPARE(shell.document.currentDevice, 1);
    QVERIFY(settlesTo(all));
    // A node below the device is enough to make its record current. Device 0 is still recording
    // without a link, so the short list returns.
    shell.click(shell.node(0, {1}));
    QVERIFY(settlesTo({"32773", "32774"}));
}

// Replaces the six command actions with recorders that note their id, then starts commands by
// button, shortcut, action and direct call. The order of ids in the list shows what ran, and how
// often.
void MainFrameTest::commandsRunOnlyWhenEnabled() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    std::vector<int> ran;
    for (int id = CommandId::First; id <= CommandId::Last; ++id)
        shell.frame.commands().setAction(id, [&ran, id](CMainFrame&) { ran.push_back(id); });

    QTest::mouseClick(toolButton(shell.frame, CommandId::SaveParameterFile), Qt::LeftButton);
    QTest::keyClick(&shell.frame, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&shell.frame, Qt::Key_O, Qt::ControlModifier);
    QTest::mouseClick(toolButton(shell.frame, CommandId::SaveOscillogramFile), Qt::LeftButton);
    // Button and Ctrl+S both give 32774, Ctrl+O gives 32773 and the last button 32776. A shortcut
    // that fired twice would show as an extra entry.
    QCOMPARE(ran, std::vector<int>({32774, 32774, 32773, 32776}));

    // Without a link the transfer commands do nothing, whichever way they come.
    ran.clear();
    // Three ways in: a click on a disabled button and a trigger of a disabled action are dropped
    // by Qt, while run() has to refuse by its own check.
    QTest::mouseClick(toolButton(shell.frame, CommandId::ReadDeviceParameters), Qt::LeftButton);
    shell.frame.commandAction(CommandId::WriteDeviceParameters)->trigger();
    shell.frame.commands().run(CommandId::ReadDeviceParameters);
    QVERIFY(ran.empty());

    shell.document.devices[0].setLinkState(1);
    // The button is enabled from the event loop, not by setLinkState itself; a click sent too
    // early would be lost.
    QVERIFY(runEventLoopUntil([&] { return toolButton(shell.frame, CommandId::ReadDeviceParameters)->isEnabled(); }));
    QTest::mouseClick(toolButton(shell.frame, CommandId::ReadDeviceParameters), Qt::LeftButton);
    QTest::mouseClick(toolButton(shell.frame, CommandId::WriteDeviceParameters), Qt::LeftButton);
    QCOMPARE(ran, std::vector<int>({32771, 32772}));

    // An oscillogram command is refused while recording even when called directly.
    ran.clear();
    // The event loop does not run between this line and the call, so run() has to look at the
    // record itself and not rely on the state of the action.
    shell.document.devices[0].scope.recording = true;
    shell.frame.commands().run(CommandId::LoadOscillogramFile);
    QVERIFY(ran.empty());
}

// Checks which commands make a showing oscilloscope panel start again. The spy in its slot notes
// the calls it gets as text.
void MainFrameTest::oscilloscopeRefreshAfterLoad() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    auto spy = std::make_unique<SpyPanel>(shell.view());
    // The view takes over the spy with setPanel; the raw pointer is kept to read its calls
    // afterwards.
    SpyPanel* scope = spy.get();
    shell.view().setPanel(PanelKind::Oscilloscope, std::move(spy));
    for (int id = CommandId::First; id <= CommandId::Last; ++id)
        shell.frame.commands().setAction(id, [](CMainFrame&) {});

    // Not showing: no refresh.
    shell.frame.commands().run(CommandId::LoadOscillogramFile);
    QVERIFY(scope->calls.empty());

    shell.click(shell.node(2, {3}));
    // The node's data is 0x5000D, so a selection activates the panel with sub-index 13. The
    // refreshes after a command are told from it by their sub-index 0.
    QCOMPARE(scope->calls, std::vector<std::string>({"Activate 2 13"}));
    scope->calls.clear();
    // Without the link both transfer commands would be refused, and the checks below would say
    // nothing about refreshing.
    shell.document.devices[2].setLinkState(1);
    shell.frame.commands().run(CommandId::SaveOscillogramFile);
    shell.frame.commands().run(CommandId::WriteDeviceParameters);
    shell.frame.commands().run(CommandId::LoadParameterFile);
    QVERIFY(scope->calls.empty());
    shell.frame.commands().run(CommandId::LoadOscillogramFile);
    shell.frame.commands().run(CommandId::ReadDeviceParameters);
    // One activation each for loading an oscillogram and reading from the device. Saving, writing
    // and loading parameters caused none.
    QCOMPARE(scope->calls, std::vector<std::string>({"Activate 2 0", "Activate 2 0"}));
}

// The ids are written as numbers, which ties the texts to the numeric values as well. The read,
// write and oscillogram load prompts are the same in both columns; the other three differ in
// wording.
void MainFrameTest::statusPromptTexts_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::newRow("read") << 32771 << "Считывание параметров с устройства"
                          << "Считывание параметров с устройства";
    QTest::newRow("write") << 32772 << "Запись параметров в устройство"
                           << "Запись параметров в устройство";
    QTest::newRow("load prm") << 32773 << "Считывание параметров с файла"
                              << "Считывание параметров из файла";
    QTest::newRow("save prm") << 32774 << "Запись текущих параметров в файл"
                              << "Запись параметров в файл";
    QTest::newRow("load osc") << 32775 << "Считывание осциллограммы с файла"
                              << "Считывание осциллограммы с файла";
    QTest::newRow("save osc") << 32776 << "Сохранение осциллограммы в файл"
                              << "Запись осциллограммы в файл";
}

void MainFrameTest::statusPromptTexts() {
    QFETCH(int, id);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    QCOMPARE(commandStatusPrompt(id, PromptLanguage::Russian), russian);
    QCOMPARE(commandStatusPrompt(id, PromptLanguage::English), english);
    // Only the English locale among these picks the English column; German shows that another
    // language falls back to Russian.
    QCOMPARE(promptLanguageFor(QLocale(QStringLiteral("en_US"))), PromptLanguage::English);
    QCOMPARE(promptLanguageFor(QLocale(QStringLiteral("ru_RU"))), PromptLanguage::Russian);
    QCOMPARE(promptLanguageFor(QLocale(QStringLiteral("de_DE"))), PromptLanguage::Russian);
}

void MainFrameTest::hoverShowsStatusPrompt() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    // The expected text follows the locale of the machine, so the test does not depend on where it
    // runs.
    const PromptLanguage language = promptLanguageFor(QLocale::system());
    QWidget* button = toolButton(shell.frame, CommandId::SaveParameterFile);
    QTest::mouseMove(button, button->rect().center());
    QTRY_COMPARE(shell.frame.statusBar()->currentMessage(),
                 commandStatusPrompt(CommandId::SaveParameterFile, language));
    // Moving on to the view takes the pointer off the button, which must clear the prompt again.
    QTest::mouseMove(&shell.view(), QPoint(400, 300));
    QTRY_COMPARE(shell.frame.statusBar()->currentMessage(), QString());
}

void MainFrameTest::clockShowsLocalTimeFromStart() {
    // The frame is built between two clock readings, so its first text must be one of the seconds
    // from before to after. With readings 100 and 101, for example, either of two texts is
    // accepted.
    const std::int64_t before = wallClockSeconds();
    ShellFixture shell;
    const std::int64_t after = wallClockSeconds();
    const QString first = shell.frame.clockPane()->text();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(first).hasMatch());
    QStringList expected;
    for (std::int64_t t = before; t <= after; ++t)
        expected << QString::fromStdString(formatLocalTime(t));
    QVERIFY2(expected.contains(first), qPrintable(first));
    // The pane is wide enough for the widest time text.
    QVERIFY(shell.frame.clockPane()->width() >=
            shell.frame.clockPane()->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")));
    // The text includes seconds, so a running clock has to show another one well within three
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(shell.frame.clockPane()->text() != first, 3000);
}

// At start the summary panel is shown and F6 gives the focus to the view itself. With only two
// panes, Shift+F6 leads to the same place as F6.
void MainFrameTest::f6MovesFocusBetweenPanes() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    shell.frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&shell.frame));
    shell.tree().setFocus();
    QTRY_VERIFY(shell.tree().hasFocus());

    QTest::keyClick(&shell.frame, Qt::Key_F6);
    QVERIFY(shell.view().hasFocus());
    QTest::keyClick(&shell.frame, Qt::Key_F6);
    QVERIFY(shell.tree().hasFocus());
    QTest::keyClick(&shell.frame, Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(shell.view().hasFocus());
    QTest::keyClick(&shell.frame, Qt::Key_F6, Qt::ShiftModifier);
    QVERIFY(shell.tree().hasFocus());
}

void MainFrameTest::viewMenuAndAbout() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    const QList<QAction*> popups = shell.frame.menuBar()->actions();
    QAction* toolBarToggle = popups[2]->menu()->actions()[0];
    QAction* statusBarToggle = popups[2]->menu()->actions()[1];
    toolBarToggle->trigger();
    QVERIFY(!shell.frame.toolBar()->isVisible());
    statusBarToggle->trigger();
    QVERIFY(!shell.frame.statusBar()->isVisible());
    toolBarToggle->trigger();
    statusBarToggle->trigger();
    QVERIFY(shell.frame.toolBar()->isVisible() && shell.frame.statusBar()->isVisible());

    QString title;
    QStringList texts;
    bool textFits = false;
    // The About command does not return until its modal dialog is closed. The timer is therefore
    // set first and fires inside the dialog's own event loop. The captured locals stay valid, as
    // the trigger below returns only after that.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        QVERIFY(about);
        title = about->windowTitle();
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            texts << label->text();
            // A text fits when it is no wider than its label and the label ends inside the dialog.
            // Labels without text are passed over.
            if (!label->text().isEmpty())
                textFits = label->fontMetrics().horizontalAdvance(label->text()) <= label->width() &&
                           label->geometry().right() < about->width();
        }
        // Closes the dialog, which lets the trigger below return; without this click the test
        // would hang there.
        QTest::mouseClick(about->findChild<QPushButton*>(), Qt::LeftButton);
    });
    popups[3]->menu()->actions()[0]->trigger();
    QCOMPARE(title, QStringLiteral("О программе..."));
    QVERIFY(texts.contains(QStringLiteral("Конфируратор ЗЕЛТ Версия 1.0")));
    QVERIFY(textFits);
    QVERIFY(!QApplication::activeModalWidget());
}

ZELT_SHELL_TEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
