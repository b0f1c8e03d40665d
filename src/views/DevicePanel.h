// Base of the seven right-hand panels. A panel is not a window: its controls are
// children of the view, it paints on the view's surface, and the view drives
// it through these eight operations. Every operation of the base does nothing.
// What a panel asks of the rest of the window it emits as a signal; the view
// passes the signals on and the main frame connects them.
#pragma once

#include <QObject>

#include <cstdint>

class CZELTConfigurationView;
class QPainter;

class DevicePanel : public QObject {
    Q_OBJECT

public:
    explicit DevicePanel(CZELTConfigurationView& owner);
    ~DevicePanel() override;
    DevicePanel(const DevicePanel&) = delete;
    DevicePanel& operator=(const DevicePanel&) = delete;

    // Remember the device, show the controls and load them for that device.
    // subIndex is the low 16 bits of the tree item's data (the group number
    // for the group panel).
    virtual void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex);
    // Bring the shown values up to date (every 100 ms while showing).
    virtual void Refresh();
    // Hide the controls (the panel is being left).
    virtual void Hide();
    virtual void Focus();
    virtual void FocusNext(int controlId);
    // Draw the heading and decorations; dc paints on the view.
    virtual void Paint(QPainter& dc);
    // Lay the controls out for a client area of cx by cy pixels.
    virtual void Resize(int cx, int cy);

    std::uint8_t device() const { return deviceIndex; }
    CZELTConfigurationView& owner() const { return *owner_; }

signals:
    // The device's link was connected or disconnected from this panel.
    void deviceLinkChanged(std::uint8_t device);
    // The group panel is wanted for group `group` (0..9) of the device the
    // tree has selected.
    void groupRequested(std::uint16_t group);
    // Keyboard focus leaves the panel's last control for the device tree.
    void treeFocusRequested();

protected:
    std::uint8_t deviceIndex = 0;

private:
    CZELTConfigurationView* owner_;
};
