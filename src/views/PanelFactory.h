// Creates the panel of each kind for the view. Only the view itself names a
// concrete panel class besides: it keeps the oscilloscope panel it creates.
#pragma once

#include "views/PanelKind.h"

#include <memory>

class CZELTConfigurationView;
class DevicePanel;

std::unique_ptr<DevicePanel> createPanel(PanelKind kind, CZELTConfigurationView& owner);
