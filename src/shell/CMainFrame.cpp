// The core headers come before any Qt header: Qt's keyword macros (signals,
// slots, emit) must not meet the core's own names.
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"

#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"

#include <QAction>
#include <QLabel>
#include <QSplitter>

CMainFrame::CMainFrame(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent)
    : QMainWindow(parent), document_(&document), commands_(*this)
{
    createClientArea(profile);
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::commandAction(int id) const
{
    return CommandId::isDeviceCommand(id) ? commandActions_[static_cast<std::size_t>(id - CommandId::First)]
                                          : nullptr;
}

void CMainFrame::updateCommandStates()
{
    for (int id = CommandId::First; id <= CommandId::Last; ++id) {
        if (QAction* action = commandAction(id))
            action->setEnabled(commands_.isEnabled(id));
    }
}

void CMainFrame::createClientArea(Profile& profile)
{
    splitter_ = new QSplitter(Qt::Horizontal, this);
    treeView_ = new CControlTreeView(*document_, splitter_);
    configurationView_ = new CZELTConfigurationView(*document_, profile, splitter_);
    splitter_->addWidget(treeView_);
    splitter_->addWidget(configurationView_);
    setCentralWidget(splitter_);
}

void CMainFrame::focusNextPane(bool)
{
}

void CMainFrame::OnTimer()
{
}
