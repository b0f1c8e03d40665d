/*
 * Lets the user choose port, address and speed for one device, connect or disconnect it, search
 * the line for it and watch the link's figures. Activate loads the device's stored choices into
 * the lists; from then on Refresh polls the lists and stores changes in the record and the
 * profile, while also bringing the link texts up to date. Changes of banner or figures only
 * invalidate their rectangles, and Paint draws them. The link buttons act on the document's
 * current device and announce the result through deviceLinkChanged.
 */
#include "comm/LineScanner.h"
#include "model/CZELTConfigurationDoc.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "platform/UserPrompts.h"

#include "views/ConnectionPanel.h"

#include "views/BgrColour.h"
#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>

namespace {
// Colours are written blue, green, red from the high byte down, so 0x7F0000 is a half-bright blue
// and 0x0000FF is pure red.
constexpr std::uint32_t kBarColour = 0x7F0000;    // dark blue
constexpr std::uint32_t kLabelColour = 0x7F0000;  // dark blue on white
constexpr std::uint32_t kBannerColour = 0x0000FF; // red

constexpr int kControlLeft = 160;
constexpr int kBoxWidth = 256 - 160;
constexpr int kBoxHeight = 39 - 22;
constexpr int kListWidth = 258 - 160;
constexpr int kListHeight = 19; // the closed list; the dropped list reaches 276 pixels lower
// Whole rows that fit the dropped height: 276 / 19 = 14, more than the nine ports or addresses
// need.
constexpr int kDroppedRows = 276 / kListHeight;
constexpr int kButtonLeft = 272;
constexpr int kButtonWidth = 416 - 272;
constexpr int kButtonHeight = 40;
// The first column of buttons ends at 272 + 144 = 416, which leaves a gap of 16 pixels.
constexpr int kFindButtonLeft = 432; // beside "Подключить"

constexpr const char* kLinkDown = "Отключено";
constexpr const char* kLinkUp = "Подключено";
constexpr const char* kProtocolUnknown = "Неизвестен";
constexpr const char* kProtocolName = "PI-MBUS-300";

struct LabelSpec {
    const char* text;
    int y;
};
constexpr LabelSpec kLabels[] = {
    {"Подключение устройства:", 26}, {"Используемый протокол:", 46}, {"Коммуникационный порт:", 66},
    {"Сетевой адрес:", 86},          {"Скорость обмена:", 106},
};

// The link's figures since connect, in the band between the lower bar and
// the banner.
constexpr const char* kHealthHeading = "Обмен с устройством с момента подключения";
constexpr int kHealthHeadingY = 154;
// Paired by index with the strings of linkHealthTexts, and their number sets the height of
// healthRect. A new line needs an entry in both places, in the same position.
constexpr const char* kHealthLabels[] = {
    "Запросов:", "Принято ответов:", "Ошибочных ответов:", "Нет ответа:", "Последний ответ:"};
constexpr int kHealthTop = 180;
constexpr int kHealthLineStep = 20;
constexpr int kHealthValueLeft = kControlLeft;
constexpr int kHealthValueWidth = 200;
constexpr const char* kNoReplyYet = "нет";

// Refresh calls this on every tick; skipping equal text spares the box a repaint and keeps a
// selection the user made in it.
void setTextIfDifferent(QLineEdit* box, const char* wanted) {
    const QString text = QString::fromUtf8(wanted);
    if (box->text() != text)
        box->setText(text);
}

// repaint() draws the new state at once instead of waiting for the event loop.
void setEnabledNow(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
    control->repaint();
}
} // namespace

// The controls are created hidden and stay so until Activate. Ports and addresses have their
// number as item data, while the record and the profile hold the row, one less.
ConnectionPanel::ConnectionPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14, 400)), textFont_(makePanelFont(14, 400)),
      controlFont_(makePanelFont(14, 700)), bannerFont_(makePanelFont(32, 700)) {
    linkStateBox_ = createBox(ControlId::LinkStateBox, 22, kLinkDown);
    protocolBox_ = createBox(ControlId::ProtocolBox, 42, kProtocolUnknown);
    portList_ = createList(ControlId::PortList, 62);
    for (int port = 1; port <= 9; ++port)
        portList_->addItem(QStringLiteral("COM%1").arg(port), port);
    addressList_ = createList(ControlId::AddressList, 82);
    for (int address = 1; address <= 9; ++address)
        addressList_->addItem(QString::number(address), address);
    speedList_ = createList(ControlId::SpeedList, 102);
    // The row is the speed index itself, so rows must stay in the order of
    // SerialPort::baudForIndex: connecting and searching pass the row on as the index.
    for (int speed = 0; speed < kSpeedCount; ++speed) {
        const int baud = SerialPort::baudForIndex(speed);
        speedList_->addItem(QStringLiteral("%1").arg(baud, 5), baud); // " 9600" keeps the column even
    }
    // Starting rows only; Activate replaces them with the device's own choices before the lists
    // are first shown to the user.
    portList_->setCurrentIndex(0);
    addressList_->setCurrentIndex(0);
    speedList_->setCurrentIndex(3);
    connectButton_ = createButton(ControlId::ConnectButton, 22, "Подключить", true);
    disconnectButton_ = createButton(ControlId::DisconnectButton, 82, "Отключить", false);
    findDeviceButton_ = createButton(ControlId::FindDeviceButton, 22, "Найти устройство...", true);
    // createButton places every button in the first column, so this one is moved afterwards.
    findDeviceButton_->move(kFindButtonLeft, 22);
    connect(connectButton_, &QPushButton::clicked, this, &ConnectionPanel::connectDevice);
    connect(disconnectButton_, &QPushButton::clicked, this, &ConnectionPanel::disconnectDevice);
    connect(findDeviceButton_, &QPushButton::clicked, this, &ConnectionPanel::findDevice);
}

ConnectionPanel::~ConnectionPanel() {
    // The controls are children of the view, but deleting one detaches it from its parent, so the
    // view does not delete it a second time.
    for (QWidget* control : controls())
        delete control;
}

// Showing, hiding and deleting all go through this list; a control missing from it would never
// appear.
std::array<QWidget*, 8> ConnectionPanel::controls() const {
    return {linkStateBox_, protocolBox_,   portList_,         addressList_,
            speedList_,    connectButton_, disconnectButton_, findDeviceButton_};
}

QLineEdit* ConnectionPanel::createBox(int id, int top, const char* text) {
    auto* box = new QLineEdit(QString::fromUtf8(text), &owner());
    // Has to come before addControl, which gives white colours only to edits that are already
    // read-only.
    box->setReadOnly(true);
    box->setFont(controlFont_);
    box->setGeometry(kControlLeft, top, kBoxWidth, kBoxHeight);
    owner().addControl(box, id);
    box->hide();
    return box;
}

QComboBox* ConnectionPanel::createList(int id, int top) {
    auto* list = new QComboBox(&owner());
    list->setEditable(false);
    list->setFont(controlFont_);
    list->setGeometry(kControlLeft, top, kListWidth, kListHeight);
    list->setMaxVisibleItems(kDroppedRows);
    // The scroll bar is kept visible even though all rows fit the dropped list.
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    owner().addControl(list, id);
    list->hide();
    return list;
}

QPushButton* ConnectionPanel::createButton(int id, int top, const char* text, bool enabled) {
    auto* button = new QPushButton(QString::fromUtf8(text), &owner());
    button->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
    button->setEnabled(enabled);
    owner().addControl(button, id);
    button->hide();
    return button;
}

// The lists must take the record's rows before Refresh runs. Refresh copies list rows into the
// record, so in the other order the choices left by the previously shown device would overwrite
// this device's record and profile.
void ConnectionPanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    for (QWidget* control : controls())
        control->show();
    DeviceRecord& record = owner().document().devices[deviceIndex];
    setConnectedEnabling(record.linkState() == 1, record.isPortOpen());
    // Banner and figures are noted as already drawn, so the Refresh below does not invalidate them
    // separately.
    bannerHidden_ = record.linkState() == 1; // the view repaints whole after Activate
    shownHealth_ = record.linkHealth();
    portList_->setCurrentIndex(record.comPortChoice);
    addressList_->setCurrentIndex(record.addressChoice);
    speedList_->setCurrentIndex(record.speedChoice);
    Refresh();
}

// A port left open by a lost link keeps "Отключить" usable, so the user can
// always release the line (connecting again then reports the port as busy).
void ConnectionPanel::setConnectedEnabling(bool connected, bool portOpen) {
    // With the link lost but the port open (false, true), the lists and both link buttons are
    // usable and only the search is disabled. With both false, just "Отключить" is disabled.
    for (QComboBox* list : {portList_, addressList_, speedList_})
        list->setEnabled(!connected);
    connectButton_->setEnabled(!connected);
    disconnectButton_->setEnabled(connected || portOpen);
    findDeviceButton_->setEnabled(!connected && !portOpen);
}

void ConnectionPanel::Refresh() {
    DeviceRecord& record = owner().document().devices[deviceIndex];
    const bool up = record.linkState() == 1;
    setTextIfDifferent(linkStateBox_, up ? kLinkUp : kLinkDown);
    setTextIfDifferent(protocolBox_, up ? kProtocolName : kProtocolUnknown);
    // The banner follows the link within this refresh, also when the link
    // changed on its own (lost, or back with a good reply).
    if (up != bannerHidden_) {
        bannerHidden_ = up;
        owner().update(bannerRect());
    }
    // Only the figures' column is invalidated, and only when a figure changed; the labels beside
    // it are fixed.
    if (const LinkHealth health = record.linkHealth(); health != shownHealth_) {
        shownHealth_ = health;
        owner().update(healthRect());
    }
    storeChoice(portList_, record.comPortChoice, comPortKey(deviceIndex));
    storeChoice(addressList_, record.addressChoice, addressKey(deviceIndex));
    storeChoice(speedList_, record.speedChoice, speedKey(deviceIndex));
}

// Polled on each refresh instead of being tied to the list's signals; comparing with the stored
// choice keeps the profile from being written on every tick. Picking address 5 selects row 4, so 4
// goes once into the record and once into the profile. An empty selection (-1) is ignored.
void ConnectionPanel::storeChoice(QComboBox* list, std::uint8_t& choice, const std::string& key) {
    const int row = list->currentIndex();
    if (row < 0 || row == choice)
        return;
    choice = static_cast<std::uint8_t>(row);
    owner().profile().writeInt(kProfileSection, key, row);
}

void ConnectionPanel::Hide() {
    for (QWidget* control : controls())
        control->hide();
}

// The bars are filled first, because the headings are drawn over them with the bar's colour as
// text background. The pen and font changes are undone by the final restore().
void ConnectionPanel::Paint(QPainter& dc) {
    const int width = owner().width();
    const DeviceRecord& record = owner().document().devices[deviceIndex];
    dc.save();
    drawFilledRect(dc, 0, 0, width, 20, kBarColour);
    drawFilledRect(dc, 0, 152, width, 172, kBarColour);

    dc.setFont(headingFont_);
    dc.setPen(colourFromBgr(kPanelWhite));
    drawOpaqueTextAt(dc, 8, 2, QStringLiteral("Устройство %1.").arg(deviceIndex), kBarColour);

    dc.setFont(textFont_);
    dc.setPen(colourFromBgr(kLabelColour));
    for (const LabelSpec& label : kLabels)
        drawOpaqueTextAt(dc, 8, label.y, QString::fromUtf8(label.text), kPanelWhite);

    dc.setFont(headingFont_);
    dc.setPen(colourFromBgr(kPanelWhite));
    drawOpaqueTextAt(dc, 8, kHealthHeadingY, QString::fromUtf8(kHealthHeading), kBarColour);
    dc.setFont(textFont_);
    dc.setPen(colourFromBgr(kLabelColour));
    const QStringList figures = linkHealthTexts();
    // Takes its count from linkHealthTexts and indexes kHealthLabels with it, so there must be at
    // least as many labels as figures.
    for (int line = 0; line < figures.size(); ++line) {
        const int y = kHealthTop + line * kHealthLineStep;
        drawOpaqueTextAt(dc, 8, y, QString::fromUtf8(kHealthLabels[line]), kPanelWhite);
        drawOpaqueTextAt(dc, kHealthValueLeft, y, figures[line], kPanelWhite);
    }

    if (record.linkState() == 0) {
        dc.setFont(bannerFont_);
        dc.setPen(colourFromBgr(kBannerColour));
        dc.drawText(bannerRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                    QStringLiteral("Устройство не используется."));
    }
    dc.restore();
}

// The order follows kHealthLabels: requests, good replies, bad replies, no reply, time of the last
// reply. A time of 0 means there has been no reply yet.
QStringList ConnectionPanel::linkHealthTexts() const {
    const LinkHealth health = owner().document().devices[deviceIndex].linkHealth();
    return {QString::number(health.transactions()), QString::number(health.replies), QString::number(health.badReplies),
            QString::number(health.noReplies),
            health.lastReplySeconds == 0 ? QString::fromUtf8(kNoReplyYet)
                                         : QString::fromStdString(formatLocalTime(health.lastReplySeconds))};
}

QRect ConnectionPanel::healthRect() const {
    // Five lines of 20 pixels from 180 end at 280, above the banner's top at 300, so the two areas
    // are invalidated independently.
    constexpr int lines = static_cast<int>(std::size(kHealthLabels));
    return {kHealthValueLeft, kHealthTop, kHealthValueWidth, lines * kHealthLineStep};
}

// Shared by Paint and Refresh, so the invalidated area is the one the banner text is drawn in; it
// follows the view's current size.
QRect ConnectionPanel::bannerRect() const { return {0, 300, owner().width(), owner().height() - 300}; }

void ConnectionPanel::connectDevice() {
    CZELTConfigurationDoc& document = owner().document();
    // SelectPanel sets the current device just before it calls Activate, so this is normally the
    // device shown.
    const int device = document.currentDevice;
    DeviceRecord& record = document.devices[device];
    if (record.isPortOpen()) {
        // After a link loss the port stays open with the link state at 0.
        prompts().showMessage({"Порт уже используется...", "", MessageIcon::Warning, MessageButtons::Ok, ""});
        owner().update();
        return;
    }
    // The address is not among connect's arguments, so it is put into the record first.
    record.modbusAddress = static_cast<std::uint8_t>(addressList_->currentData().toInt());
    // The port goes in as its number from the item data, the speed as its row: COM3 at row 3
    // passes 3 and 3, not a baud rate.
    if (!record.connect({portList_->currentData().toInt(), speedList_->currentIndex(), ""})) {
        owner().update(); // the port layer has shown why
        return;
    }
    // Sets by hand what setConnectedEnabling gives for a connected device; Refresh does not touch
    // the enabling, so it has to happen here.
    setEnabledNow(connectButton_, false);
    setEnabledNow(disconnectButton_, true);
    findDeviceButton_->setEnabled(false);
    for (QComboBox* list : {portList_, addressList_, speedList_})
        list->setEnabled(false);
    updateTreeIcon(device);
    owner().update();
}

void ConnectionPanel::disconnectDevice() {
    CZELTConfigurationDoc& document = owner().document();
    const int device = document.currentDevice;
    DeviceRecord& record = document.devices[device];
    // The record is disconnected first, so the lamp and the repaint that follow show the new link
    // state.
    record.disconnect();
    setEnabledNow(connectButton_, true);
    setEnabledNow(disconnectButton_, false);
    findDeviceButton_->setEnabled(true);
    for (QComboBox* list : {portList_, addressList_, speedList_})
        list->setEnabled(true);
    updateTreeIcon(device);
    owner().update();
}

// Searches the chosen port at every speed and at the addresses of the list,
// the chosen pair first, in a window with a cancel button; the first relay
// that answers sets the address and speed lists (and, at the next refresh,
// the record and the profile).
void ConnectionPanel::findDevice() {
    CZELTConfigurationDoc& document = owner().document();
    if (document.devices[document.currentDevice].isPortOpen()) {
        prompts().showMessage({"Порт уже используется...", "", MessageIcon::Warning, MessageButtons::Ok, ""});
        return;
    }
    const int com = portList_->currentData().toInt();
    // Speeds are collected as rows and addresses as numbers, matching the two fields of ScanProbe.
    std::vector<int> speeds, addresses;
    for (int row = 0; row < speedList_->count(); ++row)
        speeds.push_back(row);
    for (int row = 0; row < addressList_->count(); ++row)
        addresses.push_back(addressList_->itemData(row).toInt());
    const std::vector<ScanProbe> order =
        scanOrder(speeds, addresses, ScanProbe{speedList_->currentIndex(), addressList_->currentData().toInt()});

    // The maximum is the number of probes, so the bar advances by one per speed and address pair.
    QProgressDialog progress(QString(), QString::fromUtf8("Отмена"), 0, static_cast<int>(order.size()), &owner());
    progress.setWindowTitle(QString::fromUtf8("Поиск устройства"));
    progress.setWindowModality(Qt::WindowModal);
    // Shows the window at once; by default Qt waits to see whether the work takes long.
    progress.setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, possibly while the
    // last probe is still running.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    LineScanner scanner;
    scanner.stopRequested = [&progress] { return progress.wasCanceled(); };
    scanner.progress = [&progress, com](const ScanStep& step) {
        progress.setLabelText(QString::fromUtf8("COM%1: скорость %2, адрес %3")
                                  .arg(com)
                                  .arg(SerialPort::baudForIndex(step.at.speedIndex))
                                  .arg(step.at.address));
        progress.setValue(step.probe);
    };
    // The scan runs in this call, so pending events are processed here; without it the cancel
    // click would not arrive and the window would not redraw. The view's refresh timer also keeps
    // firing meanwhile.
    scanner.pump = [] { QCoreApplication::processEvents(); };
    progress.show();
    const LineScanner::Outcome outcome = scanner.scan({com, ""}, order, false);
    // The outcome is already held, which matters because closing a QProgressDialog also marks it
    // as cancelled.
    progress.close();
    if (outcome != LineScanner::Outcome::Done) // cancelled, or the port layer has shown why it cannot open
        return;
    if (scanner.found().empty()) {
        const std::string text = "Устройство не найдено на порту COM" + std::to_string(com);
        prompts().showMessage(
            {text, "", MessageIcon::Warning, MessageButtons::Ok, "Проверены скорости 9600..115200 и адреса 1..9."});
        return;
    }
    const ScanFind& found = scanner.found().front();
    // The address is a number and has to be looked up (address 7 is in row 6), whereas the speed
    // index is already a row.
    addressList_->setCurrentIndex(addressList_->findData(found.address));
    speedList_->setCurrentIndex(found.speedIndex);
    // Stores the found rows in the record and the profile straight away through storeChoice. The
    // device is not connected by this; the user still presses "Подключить".
    Refresh();
}

// The view passes the signal on under the same name, so the panel needs no pointer to the tree.
void ConnectionPanel::updateTreeIcon(int device) { emit deviceLinkChanged(static_cast<std::uint8_t>(device)); }
