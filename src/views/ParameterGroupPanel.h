// The panel of one parameter group of one device: an upper list with the
// group's parameters and a lower list with its live values, under a heading
// bar naming the group. Activating a parameter row opens the edit dialog; the
// view's timer refreshes the value column every 100 ms.
#pragma once

#include "views/DevicePanel.h"

#include <QFont>

class ParameterListCtrl;

class ParameterGroupPanel : public DevicePanel {
public:
    explicit ParameterGroupPanel(CZELTConfigurationView& owner);
    ~ParameterGroupPanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t group) override;
    void Refresh() override;
    void Hide() override;
    void Focus() override;
    void FocusNext(int controlId) override;
    void Paint(QPainter& dc) override;
    void Resize(int cx, int cy) override;

    // The edit dialog for row `row` of the parameter list; an accepted value
    // is written to the current device; the panel is refreshed whatever the answer.
    void OnListItemActivate(int row);

    std::uint8_t groupIndex() const { return groupIndex_; }
    ParameterListCtrl* parameterList() const { return parameterList_; }
    ParameterListCtrl* liveList() const { return liveList_; }
    QString headingText() const;

private:
    ParameterListCtrl* createList(int controlId);
    void fillLists();

    QFont headingFont_;
    std::uint8_t groupIndex_ = 0;
    ParameterListCtrl* parameterList_ = nullptr; // child of the view, deleted by the panel
    ParameterListCtrl* liveList_ = nullptr;
};
