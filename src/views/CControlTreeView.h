// The left pane: eight device items, each with its connection, state,
// parameter-sets (with the ten groups and
// the table of all parameters) and oscilloscope items. Selecting an
// item asks (panelRequested) for the panel to show for which device; the device item's
// lamp follows the device's link state.
//
// Item data word: device in bits 24..31, PanelKind in bits 16..23, sub-index
// (group number, or a fixed value) in bits 0..15.
#pragma once

#include <QFont>
#include <QTreeWidget>

#include <array>
#include <cstdint>

class CZELTConfigurationDoc;

class CControlTreeView : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kItemHeight = 20;
    static constexpr int kItemDataRole = Qt::UserRole;

    explicit CControlTreeView(CZELTConfigurationDoc& document, QWidget* parent = nullptr);

    // Both images of the device item from the device's link state: green lamp
    // for 1, red otherwise.
    void UpdateDeviceIcon(std::uint8_t device);
    // UpdateDeviceIcon for all eight devices; the view runs it every refresh,
    // so the lamps follow the links whichever node is selected.
    void UpdateDeviceIcons();
    // Selects group `group` (0..9) under the parameter-sets item of the selected
    // device and has the view show it with `kind`.
    void SelectGroup(std::uint8_t kind, std::uint16_t group);

    QTreeWidgetItem* deviceItem(int device) const { return deviceItems_[static_cast<std::size_t>(device)]; }
    static std::uint32_t itemData(const QTreeWidgetItem* item);
    // The image-list index an item shows.
    static int itemImage(const QTreeWidgetItem* item);

    std::uint8_t selectedDevice() const { return selectedDevice_; }
    std::uint8_t selectedKind() const { return selectedKind_; }
    std::uint16_t selectedSubIndex() const { return selectedSubIndex_; }

signals:
    // The user (or SelectGroup) chose the item of panel `kind` of `device`.
    void panelRequested(std::uint8_t device, std::uint8_t kind, std::uint16_t subIndex);

protected:
    // No expand buttons and no lines.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    // A click on empty space keeps the selection (and the panel it shows).
    void mousePressEvent(QMouseEvent* event) override;

private:
    void BuildDeviceChildren(int device);
    QTreeWidgetItem* InsertChild(QTreeWidgetItem* parent, bool bold, const QString& text, int image,
                                 std::uint32_t word);
    void setItemImage(QTreeWidgetItem* item, int image);
    void OnSelChanged(QTreeWidgetItem* item);
    void showPanel(std::uint8_t kind, std::uint16_t subIndex);

    CZELTConfigurationDoc* document_;
    QFont treeFont_;
    QFont boldFont_;
    std::array<QIcon, 7> images_;
    std::array<QTreeWidgetItem*, 8> deviceItems_{};
    std::uint8_t selectedDevice_ = 0;
    std::uint8_t selectedKind_ = 0;
    std::uint16_t selectedSubIndex_ = 0;
};
