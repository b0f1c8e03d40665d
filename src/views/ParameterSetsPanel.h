// The table of contents of a device's parameters: a heading bar and the ten
// parameter groups as links. A click on link n reaches the view as a click
// with id 502 + n, and the view has the tree show group n.
#pragma once

#include "views/DevicePanel.h"

#include <QFont>

#include <array>

class LinkLabel;

class ParameterSetsPanel : public DevicePanel {
public:
    static constexpr int kLinkCount = 10;

    explicit ParameterSetsPanel(CZELTConfigurationView& owner);
    ~ParameterSetsPanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Refresh() override;
    void Hide() override;
    void Paint(QPainter& dc) override;

    LinkLabel* link(int n) const { return links_[static_cast<std::size_t>(n)]; }
    static QString headingText();

private:
    std::array<LinkLabel*, kLinkCount> links_{};
    QFont headingFont_;
    QFont linkFont_;
};
