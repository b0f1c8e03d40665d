// The main window: menu bar, toolbar, status bar with the prompt and clock
// panes, and a splitter with the device tree on the left and the panel view
// on the right. It connects the tree's and the view's signals to each other;
// the commands find the tree, the view and the document through its accessors.
#pragma once

#include "shell/DeviceCommands.h"

#include <QMainWindow>
#include <QTimer>

#include <array>

class CControlTreeView;
class CZELTConfigurationDoc;
class CZELTConfigurationView;
class DeviceRecord;
class Profile;
class QAction;
class QLabel;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kClockTimerId = 1;
    static constexpr int kClockPeriodMs = 1000;
    static constexpr int kTreeWidth = 230;
    static constexpr int kLeft = 200;
    static constexpr int kTop = 200;
    static constexpr int kWidth = 972;
    static constexpr int kHeight = 680;

    CMainFrame(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent = nullptr);
    ~CMainFrame() override;

    static QString title();

    CControlTreeView* GetTreeView() const { return treeView_; }
    CZELTConfigurationView* GetConfigurationView() const { return configurationView_; }
    CZELTConfigurationDoc* GetConfigurationDoc() const { return document_; }
    // The current device's record, or nullptr before the document exists.
    DeviceRecord* currentRecord() const;

    DeviceCommands& commands() { return commands_; }
    // The menu and toolbar action of a device command (32771..32776).
    QAction* commandAction(int id) const;
    // Sets every command action's enabled state from the enabling rule; runs
    // whenever the event loop goes idle and before a menu opens.
    void updateCommandStates();

    QLabel* clockPane() const { return clockPane_; }
    QToolBar* toolBar() const { return toolBar_; }
    QSplitter* splitter() const { return splitter_; }

    // Moves keyboard focus to the next or previous splitter pane (F6, Shift+F6).
    void focusNextPane(bool forward);

private:
    QAction* createCommandAction(int id, const QString& text);
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createClientArea(Profile& profile);
    void createShortcuts();
    void showAbout();
    void OnTimer();

    CZELTConfigurationDoc* document_;
    DeviceCommands commands_;
    std::array<QAction*, CommandId::Count> commandActions_{};
    QToolBar* toolBar_ = nullptr;
    QLabel* clockPane_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CControlTreeView* treeView_ = nullptr;
    CZELTConfigurationView* configurationView_ = nullptr;
    QTimer clockTimer_; // timer 1
};
