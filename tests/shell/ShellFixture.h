// A main frame on a memory profile, shown, with helpers that drive the tree
// the way a user does.
#pragma once

#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/DevicePanel.h"

#include <QTest>
#include <QTreeWidgetItem>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class ShellFixture {
public:
    ShellFixture();

    bool shown(); // waits until the frame is exposed
    CControlTreeView& tree() { return *frame.GetTreeView(); }
    CZELTConfigurationView& view() { return *frame.GetConfigurationView(); }

    // The item of `device`, then child positions below it.
    QTreeWidgetItem* node(int device, std::initializer_list<int> path = {});
    // Makes the item visible and clicks it.
    void click(QTreeWidgetItem* item);

    MemoryProfile profile;
    CZELTConfigurationDoc document{profile};
    CMainFrame frame{document, profile};
};

// Runs a real event loop (one that blocks and goes idle between events) until
// `condition` holds or `timeoutMs` passes; returns the condition.
bool runEventLoopUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A panel that records the calls it gets, for checking the view's driving.
class SpyPanel : public DevicePanel {
public:
    explicit SpyPanel(CZELTConfigurationView& owner) : DevicePanel(owner) {}

    void Activate(std::uint8_t device, std::uint16_t subIndex) override;
    void Refresh() override { calls.push_back("Refresh"); }
    void Hide() override { calls.push_back("Hide"); }
    void Resize(int cx, int cy) override;

    int count(const std::string& call) const;

    std::vector<std::string> calls;
    std::function<void()> onActivate;
};
