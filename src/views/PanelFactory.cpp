#include "views/PanelFactory.h"

#include "state/DeviceSummaryPanel.h"
#include "views/HeadingOnlyPanel.h"
#include "views/ParameterSetsPanel.h"

std::unique_ptr<DevicePanel> createPanel(PanelKind kind, CZELTConfigurationView& owner)
{
    switch (kind) {
    case PanelKind::Summary:
        return std::make_unique<DeviceSummaryPanel>(owner);
    case PanelKind::ParameterSets:
        return std::make_unique<ParameterSetsPanel>(owner);
    case PanelKind::Connection:
    case PanelKind::State:
    case PanelKind::GroupParameters:
    case PanelKind::Oscilloscope:
        break;
    }
    // Panels still to be built paint their heading and nothing else.
    return std::make_unique<HeadingOnlyPanel>(owner, kind);
}
