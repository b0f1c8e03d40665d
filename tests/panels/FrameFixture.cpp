/*
 * Builds and shows the whole window, then drives it through its tree and widgets. The tree
 * selection decides which device and panel the next step acts on, so connectDevice() selects the
 * connection node before it touches the lists. runTransfer() judges a command only by the messages
 * it adds to the prompts.
 */
#include "FrameFixture.h"

#include "platform/ScriptedPrompts.h"

#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ConnectionPanel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

// Members are built in the order the header declares them, so profile and document must stay
// declared before frame, which takes both.
FrameFixture::FrameFixture() : document(profile), frame(document, profile) {
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        qWarning("the main window was not exposed");
}

CControlTreeView& FrameFixture::tree() const { return *frame.GetTreeView(); }

CZELTConfigurationView& FrameFixture::view() const { return *frame.GetConfigurationView(); }

ConnectionPanel& FrameFixture::connectionPanel() const {
    return dynamic_cast<ConnectionPanel&>(*view().panel(PanelKind::Connection));
}

void FrameFixture::selectNode(int device, int node) {
    QTreeWidgetItem* item = tree().deviceItem(device);
    tree().setCurrentItem(item->child(node));
}

void FrameFixture::selectGroup(int device, int group) {
    tree().setCurrentItem(tree().deviceItem(device)->child(2)->child(group));
}

void FrameFixture::connectDevice(int device, int comNumber, int speedRow) {
    selectNode(device, 0);
    ConnectionPanel& panel = connectionPanel();
    // Row 0 of the list is COM1.
    panel.portList()->setCurrentIndex(comNumber - 1);
    panel.speedList()->setCurrentIndex(speedRow);
    QTest::mouseClick(panel.connectButton(), Qt::LeftButton);
}

bool FrameFixture::runTransfer(int command, const ScriptedPrompts& prompts) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Messages pile up over a whole test, so only growth during this run counts as a report.
        const std::size_t before = prompts.messages().size();
        frame.commands().run(command);
        if (prompts.messages().size() == before)
            return true;
        qWarning("transfer %d reported a parameter without reply; repeated", command);
    }
    return false;
}
