/*
 * Builds the main window, with its menus, toolbar, status bar clock and a splitter holding the
 * tree and the configuration view, and connects them to the device commands. Each device command
 * has one QAction, made with the menus and kept by id in commandActions_; the toolbar reuses it,
 * so enabling it once changes both places. Triggered actions and shortcuts go to commands_.run,
 * while updateCommandStates asks commands_ which of them are allowed. The tree and the view reach
 * each other through signals connected here. The creation order in the constructor matters,
 * because later steps use what earlier ones made.
 */
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"

#include "platform/Clock.h"
#include "shell/AboutDialog.h"
#include "shell/OscilloscopeExportCommands.h"
#include "shell/StatusPrompts.h"
#include "shell/ToolbarImages.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// The toolbar buttons carry only a status prompt, no tooltip.
class NoToolTips : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the event, so the button never sees the tooltip request; other
    // events pass through unchanged.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// The menus come before the toolbar, which looks up the actions they create, and the status bar
// comes before the first OnTimer call, which writes to its clock pane.
CMainFrame::CMainFrame(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent)
    : QMainWindow(parent), document_(&document), commands_(*this) {
    setWindowTitle(title());
    createClientArea(profile);
    createMenus();
    createToolBar();
    createStatusBar();
    createShortcuts();
    installDeviceCommandActions(commands_);

    clockTimer_.setInterval(kClockPeriodMs);
    connect(&clockTimer_, &QTimer::timeout, this, &CMainFrame::OnTimer);
    clockTimer_.start();
    // Fills the clock at once; otherwise the pane would stay empty until the first interval has
    // passed.
    OnTimer();

    // Command enabling follows the current record whenever the event loop
    // goes idle, as menus and toolbars are updated at idle time.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CMainFrame::updateCommandStates);
    updateCommandStates();

    move(kLeft, kTop);
    resize(kWidth, kHeight);
    // The tree gets kTreeWidth and the view the remainder. The stretch factors set in
    // createClientArea then give later changes of the window's width to the view.
    splitter_->setSizes({kTreeWidth, kWidth - kTreeWidth});
}

// Stopped before the members and child widgets are destroyed, so that no tick can reach the clock
// pane during teardown.
CMainFrame::~CMainFrame() { clockTimer_.stop(); }

QString CMainFrame::title() { return QStringLiteral("Конфигуратор ЗЕЛТ"); }

// The slot is the id's distance from CommandId::First, so the first command is in slot 0. An id
// outside the device commands gives null rather than an index beyond the array.
QAction* CMainFrame::commandAction(int id) const {
    return CommandId::isDeviceCommand(id) ? commandActions_[static_cast<std::size_t>(id - CommandId::First)] : nullptr;
}

// Runs each time the event loop is about to wait, so commands_.isEnabled is asked very often and
// should stay quick and free of side effects.
void CMainFrame::updateCommandStates() {
    for (int id = CommandId::First; id <= CommandId::Last; ++id) {
        if (QAction* action = commandAction(id))
            action->setEnabled(commands_.isEnabled(id));
    }
}

// Makes the action of one command and files it under its id. The id is not checked, so it must be
// a device command. A second call for the same id would replace the stored pointer, and the
// earlier action would no longer follow updateCommandStates.
QAction* CMainFrame::createCommandAction(int id, const QString& text) {
    auto* action = new QAction(text, this);
    action->setIcon(QIcon(toolbarImage(id)));
    action->setIconVisibleInMenu(false); // the picture is the toolbar's; menus show text only
    action->setStatusTip(commandStatusPrompt(id, promptLanguageFor(QLocale::system())));
    action->setData(id);
    // The id is captured by value because the handler runs long after this call has returned.
    connect(action, &QAction::triggered, this, [this, id] { commands_.run(id); });
    commandActions_[static_cast<std::size_t>(id - CommandId::First)] = action;
    return action;
}

void CMainFrame::createMenus() {
    using namespace CommandId;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    // The part after the tab is only text for the menu's shortcut column; the key itself is bound
    // in createShortcuts.
    file->addAction(createCommandAction(LoadParameterFile, QStringLiteral("&Загрузить параметры...\tCtrl+O")));
    file->addAction(createCommandAction(SaveParameterFile, QStringLiteral("Сохранить &параметры...")));
    file->addSeparator();
    file->addAction(createCommandAction(LoadOscillogramFile, QStringLiteral("Загрузить осциллограмму...")));
    file->addAction(createCommandAction(SaveOscillogramFile, QStringLiteral("Сохранить осциллограмму...")));
    file->addActions(createOscilloscopeExportActions(*this, *file));
    file->addSeparator();
    // The recent-file list never receives a file, so its placeholder stays grayed.
    file->addAction(QStringLiteral("Recent File"))->setEnabled(false);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("В&ыход"));
    exit->setStatusTip(QStringLiteral("Завершение приложения"));
    exit->setToolTip(QStringLiteral("Выход"));
    // Closing through QWidget::close sends the same close event as the window's own close button.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* device = menuBar()->addMenu(QStringLiteral("&Устройство"));
    device->addAction(createCommandAction(ReadDeviceParameters, QStringLiteral("Считать параметры ...")));
    device->addAction(createCommandAction(WriteDeviceParameters, QStringLiteral("Записать параметры...")));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Вид"));
    QAction* toolBarToggle = view->addAction(QStringLiteral("&Панель"));
    QAction* statusBarToggle = view->addAction(QStringLiteral("&Строка Статуса"));
    for (QAction* toggle : {toolBarToggle, statusBarToggle}) {
        toggle->setCheckable(true);
        // Checked before the toggled handlers are connected: they use toolBar_, which
        // createToolBar makes only later.
        toggle->setChecked(true);
    }
    connect(toolBarToggle, &QAction::toggled, this, [this](bool shown) { toolBar_->setVisible(shown); });
    connect(statusBarToggle, &QAction::toggled, this, [this](bool shown) { statusBar()->setVisible(shown); });
    // The toolbar can also be hidden from its context menu, so the check marks are read back from
    // the real visibility at each opening. If a mark changes here, its handler merely sets the
    // visibility that already holds.
    connect(view, &QMenu::aboutToShow, this, [this, toolBarToggle, statusBarToggle] {
        toolBarToggle->setChecked(toolBar_->isVisible());
        statusBarToggle->setChecked(statusBar()->isVisible());
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Помощь"));
    connect(help->addAction(QStringLiteral("&О программе...")), &QAction::triggered, this, &CMainFrame::showAbout);

    // A refresh just before a menu opens also keeps the states right when the constructor found no
    // event dispatcher.
    for (QMenu* menu : {file, device, view, help})
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandStates);
}

void CMainFrame::createToolBar() {
    using namespace CommandId;
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolBar"));
    toolBar_->setWindowTitle(QStringLiteral("Панель")); // names it in the toolbar's context menu
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setIconSize(QSize(kToolbarImageWidth, kToolbarImageHeight));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int groups[3][2] = {{LoadParameterFile, SaveParameterFile},
                              {ReadDeviceParameters, WriteDeviceParameters},
                              {SaveOscillogramFile, LoadOscillogramFile}};
    // One filter serves all the buttons and is owned by the toolbar, so it lives as long as they
    // do.
    auto* noToolTips = new NoToolTips(toolBar_);
    for (int group = 0; group < 3; ++group) {
        if (group > 0)
            toolBar_->addSeparator();
        for (int id : groups[group]) {
            toolBar_->addAction(commandAction(id));
            // The button exists only once its action has been added, hence the lookup after
            // addAction.
            toolBar_->widgetForAction(commandAction(id))->installEventFilter(noToolTips);
        }
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::createStatusBar() {
    auto* idle = new QLabel(QStringLiteral("Ready"), this);
    // An ordinary status bar widget is covered while a status tip is shown; the clock is added as
    // a permanent one and stays visible.
    statusBar()->addWidget(idle, 1);
    clockPane_ = new QLabel(this);
    clockPane_->setObjectName(QStringLiteral("clockPane"));
    clockPane_->setAlignment(Qt::AlignCenter);
    clockPane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Room for a full time plus 10 pixels keeps the pane from changing width as the digits change.
    clockPane_->setMinimumWidth(clockPane_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 10);
    statusBar()->addPermanentWidget(clockPane_);
}

void CMainFrame::createClientArea(Profile& profile) {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    // The tree exists before the view, so its selection of device 0 at
    // creation reaches no view.
    treeView_ = new CControlTreeView(*document_, splitter_);
    configurationView_ = new CZELTConfigurationView(*document_, profile, splitter_);
    splitter_->addWidget(treeView_);
    splitter_->addWidget(configurationView_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    treeView_->setMinimumWidth(1);
    setCentralWidget(splitter_);

    // Connected once both widgets exist. Selections travel from the tree to the view; link
    // changes, refreshes and requests for a group or for focus travel back.
    connect(treeView_, &CControlTreeView::panelRequested, configurationView_, &CZELTConfigurationView::SelectPanel);
    connect(configurationView_, &CZELTConfigurationView::deviceLinkChanged, treeView_,
            &CControlTreeView::UpdateDeviceIcon);
    connect(configurationView_, &CZELTConfigurationView::refreshed, treeView_, &CControlTreeView::UpdateDeviceIcons);
    // The signal carries only the group number, so the handler adds the index of the group
    // parameter panel that SelectGroup also needs.
    connect(configurationView_, &CZELTConfigurationView::groupRequested, treeView_,
            [this](std::uint16_t group) { treeView_->SelectGroup(panelIndex(PanelKind::GroupParameters), group); });
    connect(configurationView_, &CZELTConfigurationView::treeFocusRequested, treeView_,
            [this] { treeView_->setFocus(); });
}

void CMainFrame::createShortcuts() {
    // Each shortcut is a child of the window, which deletes it.
    auto bind = [this](QKeySequence keys, auto handler) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    // Accelerators run the command like its menu item, but are not shown in
    // the menu texts.
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { commands_.run(CommandId::LoadParameterFile); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { commands_.run(CommandId::SaveParameterFile); });
    bind(QKeySequence(Qt::Key_F6), [this] { focusNextPane(true); });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { focusNextPane(false); });
}

// Moves the focus to the other pane. With two panes both directions reach the same one, and only
// the focus reason differs.
void CMainFrame::focusNextPane(bool forward) {
    QWidget* panes[2] = {treeView_, configurationView_};
    const QWidget* focus = focusWidget();
    // With the focus in neither pane the view counts as current, so the tree is next.
    int current = 1;
    for (int pane = 0; pane < 2; ++pane) {
        // The focus usually sits on a control inside a pane, hence the ancestor test.
        if (focus && (focus == panes[pane] || panes[pane]->isAncestorOf(focus)))
            current = pane;
    }
    // Adding 2 keeps the remainder from going negative: backward from pane 0 gives (0 - 1 + 2) % 2
    // = 1.
    const int next = (current + (forward ? 1 : -1) + 2) % 2;
    panes[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CMainFrame::showAbout() {
    // exec runs its own event loop until the dialog closes, so a local object is enough and the
    // clock keeps ticking meanwhile.
    AboutDialog about(this);
    about.exec();
}

void CMainFrame::OnTimer() {
    // The time is read afresh on each tick rather than counted up, so a late or lost tick leaves
    // no lasting error.
    clockPane_->setText(QString::fromStdString(formatLocalTime(wallClockSeconds(), "%H:%M:%S")));
}

// Points at the document's own record, not at a copy. Ask again after the selection may have
// changed instead of keeping the pointer.
DeviceRecord* CMainFrame::currentRecord() const { return document_ ? &document_->current() : nullptr; }
