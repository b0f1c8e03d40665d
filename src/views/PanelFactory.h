// Creates the panel of each kind for the view. The one place that names the
// concrete panel classes.
#pragma once

#include "views/PanelKind.h"

#include <memory>

class CZELTConfigurationView;
class DevicePanel;

std::unique_ptr<DevicePanel> createPanel(PanelKind kind, CZELTConfigurationView& owner);
