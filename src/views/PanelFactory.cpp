/*
 * Maps each panel kind to a newly built panel and hands its ownership to the caller. The panel
 * keeps a plain pointer to the view, so the view must outlive it.
 */
#include "views/PanelFactory.h"

#include "scope/OscilloscopePanel.h"
#include "state/DeviceStatePanel.h"
#include "state/DeviceSummaryPanel.h"
#include "views/AllParametersPanel.h"
#include "views/ConnectionPanel.h"
#include "views/HeadingOnlyPanel.h"
#include "views/ParameterGroupPanel.h"
#include "views/ParameterSetsPanel.h"

std::unique_ptr<DevicePanel> createPanel(PanelKind kind, CZELTConfigurationView& owner) {
    switch (kind) {
    case PanelKind::Summary:
        return std::make_unique<DeviceSummaryPanel>(owner);
    case PanelKind::ParameterSets:
        return std::make_unique<ParameterSetsPanel>(owner);
    case PanelKind::Connection:
        return std::make_unique<ConnectionPanel>(owner);
    case PanelKind::State:
        return std::make_unique<DeviceStatePanel>(owner);
    case PanelKind::GroupParameters:
        return std::make_unique<ParameterGroupPanel>(owner);
    case PanelKind::Oscilloscope:
        return std::make_unique<OscilloscopePanel>(owner);
    case PanelKind::AllParameters:
        return std::make_unique<AllParametersPanel>(owner);
    }
    // All seven named kinds return inside the switch, so this is reached just for a number outside
    // the enumeration, such as 7 cast to PanelKind; that panel's heading text is empty.
    return std::make_unique<HeadingOnlyPanel>(owner, kind);
}
