/*
 * Empty bodies let a derived panel override just the operations it needs, while a caller may
 * invoke any of them.
 */
#include "views/DevicePanel.h"

DevicePanel::DevicePanel(CZELTConfigurationView& owner) : owner_(&owner) {}

DevicePanel::~DevicePanel() = default;

void DevicePanel::Activate(std::uint8_t, std::uint16_t) {}
void DevicePanel::Refresh() {}
void DevicePanel::Hide() {}
void DevicePanel::Focus() {}
void DevicePanel::FocusNext(int) {}
void DevicePanel::Paint(QPainter&) {}
void DevicePanel::Resize(int, int) {}
