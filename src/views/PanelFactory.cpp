#include "views/PanelFactory.h"

#include "views/HeadingOnlyPanel.h"

std::unique_ptr<DevicePanel> createPanel(PanelKind kind, CZELTConfigurationView& owner)
{
    switch (kind) {
    case PanelKind::Summary:
    case PanelKind::Connection:
    case PanelKind::State:
    case PanelKind::ParameterSets:
    case PanelKind::GroupParameters:
    case PanelKind::Oscilloscope:
        break;
    }
    return std::make_unique<HeadingOnlyPanel>(owner, kind);
}
