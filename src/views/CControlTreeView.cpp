/*
 * Builds a tree with a branch for each of eight devices and turns the selected node into a request
 * for a panel. Each item carries a 32-bit word: the device from bit 24, the panel kind in bits 16
 * to 19 and a sub-index in the low 16 bits. OnSelChanged unpacks that word into the selected
 * fields, updates the device's lamp and emits panelRequested through showPanel. SelectGroup
 * reaches the same point from code and depends on the child order laid down by
 * BuildDeviceChildren.
 */
#include "model/CZELTConfigurationDoc.h"

#include "views/CControlTreeView.h"

#include "views/PanelDrawing.h"
#include "views/TreeImages.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// The image index is stored beside the icon because it cannot be read back from a QIcon;
// UpdateDeviceIcon compares it.
constexpr int kImageRole = Qt::UserRole + 1;

// A fixed node below a device. Its data holds kind and sub-index only, and the device bits are
// added on insertion: 0x20001 under device 3 becomes 0x03020001.
struct ChildNode {
    const char* text;
    TreeImage image;
    bool bold;
    std::uint32_t data;
};

constexpr ChildNode kConnectionNode{"Подключение", TreeImage::Plug, false, 0x10000};
constexpr ChildNode kStateNode{"Состояние", TreeImage::ThreeLamps, false, 0x20001};
constexpr ChildNode kParameterSetsNode{"Набор параметров", TreeImage::Sheets, true, 0x30000};
constexpr ChildNode kAllParametersNode{"Все параметры", TreeImage::Sheets, false, 0x60000};
constexpr ChildNode kOscilloscopeNode{"Осциллограф", TreeImage::Chart, false, 0x5000D};
// The group number goes into the low bits: group 7 of device 2 has the word 0x02040007.
constexpr std::uint32_t kGroupNodeData = 0x40000;
constexpr const char* kGroupTexts[10] = {
    "Дискретные входы", "Дискретные выходы",  "Аналоговые входы", "Аналоговые выходы", "Фиксированные уставки", "ФПД",
    "Логика",           "Нештатные ситуации", "Протокол",         "Общие параметры",
};

// Every row is 20 pixels high.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(CControlTreeView::kItemHeight);
        return size;
    }
};

// Device 3 gives 0x03000000, which is also the whole word of the device's own node: kind 0,
// sub-index 0.
std::uint32_t deviceBits(int device) { return static_cast<std::uint32_t>(device) << 24; }

} // namespace

CControlTreeView::CControlTreeView(CZELTConfigurationDoc& document, QWidget* parent)
    : QTreeWidget(parent), document_(&document), treeFont_(makePanelFont(14)), boldFont_(makePanelFont(14, 700)) {
    // An item's selected image is its normal image: the picture is given for
    // the selected mode too, so the style does not tint it with the
    // selection colour (a red lamp must not turn purple when selected).
    for (int index = 0; index < kTreeImageCount; ++index) {
        const QPixmap picture = treeImage(static_cast<TreeImage>(index));
        QIcon& icon = images_[static_cast<std::size_t>(index)];
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Selected);
    }

    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true); // hot tracking of the item under the mouse
    setFrameShape(QFrame::Box);
    setUniformRowHeights(true);
    setItemDelegate(new FixedHeightDelegate(this));
    setIconSize(QSize(kTreeImageWidth, kTreeImageHeight));
    setFont(treeFont_);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    clear();
    for (int device = 0; device < 8; ++device) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, QStringLiteral("Устройство %1").arg(device));
        item->setFont(0, boldFont_);
        item->setData(0, kItemDataRole, deviceBits(device));
        // Red until UpdateDeviceIcon finds a link state of 1.
        setItemImage(item, static_cast<int>(TreeImage::RedLamp));
        item->setExpanded(true);
        deviceItems_[static_cast<std::size_t>(device)] = item;
        BuildDeviceChildren(device);
        item->setExpanded(false);
    }

    // Connected after the tree is complete, so OnSelChanged does not run on a half-built tree.
    // Selecting device 0 then sets the selected fields; the creator cannot be connected to
    // panelRequested yet and does not receive this first request.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelChanged(current); });
    setCurrentItem(deviceItems_[0]);
}

// Removes and deletes the old children first, so a repeated call does not double them, but
// pointers to them become invalid. SelectGroup finds the parameter sets as child 2, so that node
// must stay third.
void CControlTreeView::BuildDeviceChildren(int device) {
    QTreeWidgetItem* deviceItemAt = deviceItem(device);
    qDeleteAll(deviceItemAt->takeChildren());
    const std::uint32_t d = deviceBits(device);
    auto insert = [&](QTreeWidgetItem* parent, const ChildNode& node) {
        return InsertChild(parent, node.bold, QString::fromUtf8(node.text), static_cast<int>(node.image),
                           d | node.data);
    };
    insert(deviceItemAt, kConnectionNode);
    insert(deviceItemAt, kStateNode);
    QTreeWidgetItem* sets = insert(deviceItemAt, kParameterSetsNode);
    for (std::uint32_t group = 0; group < 10; ++group)
        InsertChild(sets, false, QString::fromUtf8(kGroupTexts[group]), static_cast<int>(TreeImage::Sheets),
                    d | kGroupNodeData | group);
    // Added after the ten groups so that a group's child index equals its number.
    insert(sets, kAllParametersNode);
    insert(deviceItemAt, kOscilloscopeNode);
}

// The new item is appended to its parent, so the order of calls is the order on screen.
QTreeWidgetItem* CControlTreeView::InsertChild(QTreeWidgetItem* parent, bool bold, const QString& text, int image,
                                               std::uint32_t word) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, text);
    item->setFont(0, bold ? boldFont_ : treeFont_);
    item->setData(0, kItemDataRole, word);
    setItemImage(item, image);
    return item;
}

// Index and icon are always set together; an icon set elsewhere would leave UpdateDeviceIcon
// comparing with an outdated index.
void CControlTreeView::setItemImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, images_[static_cast<std::size_t>(image)]);
}

// No item gives 0, which cannot be told from the word of device 0.
std::uint32_t CControlTreeView::itemData(const QTreeWidgetItem* item) {
    return item ? item->data(0, kItemDataRole).toUInt() : 0;
}

int CControlTreeView::itemImage(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : -1; }

void CControlTreeView::UpdateDeviceIcon(std::uint8_t device) {
    if (device >= 8)
        return;
    const bool connected = document_->devices[device].linkState() == 1;
    const int image = static_cast<int>(connected ? TreeImage::GreenLamp : TreeImage::RedLamp);
    // Skipping an unchanged lamp avoids needless item updates and repaints.
    if (itemImage(deviceItem(device)) != image)
        setItemImage(deviceItem(device), image);
}

void CControlTreeView::UpdateDeviceIcons() {
    for (std::uint8_t device = 0; device < 8; ++device)
        UpdateDeviceIcon(device);
}

// A press on the empty area is swallowed; the base class could clear the selection there, while
// the selected fields would still name the old node.
void CControlTreeView::mousePressEvent(QMouseEvent* event) {
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

// Without a current item the fields keep the last node. The word 0x02040007 gives sub-index 7,
// device 2 and kind 4. The mask 7 keeps the device within the eight records. The fields must be
// set before showPanel, which reads the device from them.
void CControlTreeView::OnSelChanged(QTreeWidgetItem* item) {
    if (!item)
        return;
    const std::uint32_t word = itemData(item);
    selectedSubIndex_ = static_cast<std::uint16_t>(word & 0xFFFF);
    selectedDevice_ = static_cast<std::uint8_t>((word >> 24) & 7);
    selectedKind_ = static_cast<std::uint8_t>((word >> 16) & 0x0F);
    UpdateDeviceIcon(selectedDevice_);
    showPanel(selectedKind_, selectedSubIndex_);
}

// Works in the branch of the selected device. A group out of range changes nothing beyond the
// lamp.
void CControlTreeView::SelectGroup(std::uint8_t kind, std::uint16_t group) {
    UpdateDeviceIcon(selectedDevice_);
    QTreeWidgetItem* device = deviceItem(selectedDevice_);
    QTreeWidgetItem* sets = device->childCount() > 2 ? device->child(2) : nullptr;
    if (!sets || group >= kGroupCount || group >= sets->childCount())
        return;
    setCurrentItem(sets->child(group));
    // setCurrentItem sends no signal if the group is already current, so the panel is requested
    // explicitly, and with the caller's kind, which may differ from the node's. After a real
    // change panelRequested is thus emitted twice.
    showPanel(kind, group);
}

void CControlTreeView::showPanel(std::uint8_t kind, std::uint16_t subIndex) {
    emit panelRequested(selectedDevice_, kind, subIndex);
}
