// The panel where the user picks a device's COM port, network address and
// speed, and connects or disconnects it. The choices go to the device's record
// and, within one refresh period, to the profile; the two boxes show whether
// the link is up and the protocol it speaks. "Найти устройство..." searches
// the chosen port for a relay and sets the address and speed to the first
// one that answers. Below the controls the panel
// shows how the link has fared since it was connected.
#pragma once

#include "views/DevicePanel.h"

#include "comm/LinkHealth.h"

#include <QFont>
#include <QRect>
#include <QStringList>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

class ConnectionPanel : public DevicePanel {
public:
    explicit ConnectionPanel(CZELTConfigurationView& owner);
    ~ConnectionPanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Refresh() override;
    void Hide() override;
    void Paint(QPainter& dc) override;

    // The three buttons' actions, on the document's current device.
    void connectDevice();
    void disconnectDevice();
    void findDevice();

    QLineEdit* linkStateBox() const { return linkStateBox_; }
    QLineEdit* protocolBox() const { return protocolBox_; }
    QComboBox* portList() const { return portList_; }
    QComboBox* addressList() const { return addressList_; }
    QComboBox* speedList() const { return speedList_; }
    QPushButton* connectButton() const { return connectButton_; }
    QPushButton* disconnectButton() const { return disconnectButton_; }
    QPushButton* findDeviceButton() const { return findDeviceButton_; }
    // The figures drawn beside the link-health labels, top to bottom.
    QStringList linkHealthTexts() const;

private:
    QLineEdit* createBox(int id, int top, const char* text);
    QComboBox* createList(int id, int top);
    QPushButton* createButton(int id, int top, const char* text, bool enabled);
    void setConnectedEnabling(bool connected, bool portOpen);
    void storeChoice(QComboBox* list, std::uint8_t& choice, const std::string& key);
    void updateTreeIcon(int device);
    QRect bannerRect() const;
    QRect healthRect() const;
    std::array<QWidget*, 8> controls() const;

    QFont headingFont_;
    QFont textFont_;
    QFont controlFont_;
    QFont bannerFont_;
    QLineEdit* linkStateBox_ = nullptr; // the seven controls are children of the view, deleted by the panel
    QLineEdit* protocolBox_ = nullptr;
    QComboBox* portList_ = nullptr;
    QComboBox* addressList_ = nullptr;
    QComboBox* speedList_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QPushButton* disconnectButton_ = nullptr;
    QPushButton* findDeviceButton_ = nullptr;
    bool bannerHidden_ = false; // the link state the banner was last drawn for
    LinkHealth shownHealth_;    // the figures last drawn
};
