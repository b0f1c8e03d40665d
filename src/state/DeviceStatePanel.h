// The panel of a device's decoded state: the eight state items in a
// four-column list under the heading "Состояние устройства.". The view's
// timer re-decodes every item each 100 ms; only rows whose value text
// changed are drawn again.
#pragma once

#include "views/DevicePanel.h"

#include <QFont>

class ParameterListCtrl;

class DeviceStatePanel : public DevicePanel {
public:
    explicit DeviceStatePanel(CZELTConfigurationView& owner);
    ~DeviceStatePanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Refresh() override;
    void Hide() override;
    void Focus() override;
    void FocusNext(int controlId) override;
    void Paint(QPainter& dc) override;
    void Resize(int cx, int cy) override;

    ParameterListCtrl* stateList() const { return stateList_; }

private:
    QFont headingFont_;
    ParameterListCtrl* stateList_ = nullptr; // child of the view, deleted by the panel
};
