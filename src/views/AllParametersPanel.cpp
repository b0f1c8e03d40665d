#include "views/AllParametersPanel.h"

#include "model/CZELTConfigurationDoc.h"
#include "shell/CMainFrame.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"
#include "views/ParameterRowEdit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

namespace {
constexpr std::uint32_t kHeadingColour = 0x7F0000; // RGB(0, 0, 127)
constexpr int kControlsTop = 26;
constexpr int kControlsHeight = 22;
constexpr int kTableTop = kControlsTop + kControlsHeight + 4;

const char* const kColumnTitles[AllParametersPanel::ColumnCount] = {
    "Номер", "Название", "Значение", "Байт", "Биты", "Диапазон", "По умолчанию", "Источник",
};

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

const std::string& field(const ParameterTableRow& row, int column) {
    switch (column) {
    case AllParametersPanel::Identifier:
        return row.identifier;
    case AllParametersPanel::Name:
        return row.name;
    case AllParametersPanel::Value:
        return row.valueText;
    case AllParametersPanel::Raw:
        return row.rawText;
    case AllParametersPanel::Bits:
        return row.bitsText;
    case AllParametersPanel::Range:
        return row.rangeText;
    case AllParametersPanel::Default:
        return row.defaultText;
    default:
        return row.originText;
    }
}
} // namespace

AllParametersPanel::AllParametersPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14, 400)) {
    filter_ = new QLineEdit(&owner);
    filter_->setPlaceholderText(QStringLiteral("Номер или часть названия"));
    filter_->setClearButtonEnabled(true);
    owner.attachControl(filter_, ControlId::ParameterFilter);
    QObject::connect(filter_, &QLineEdit::textChanged, filter_, [this] { applyFilter(); });
    filter_->hide();
    createTable();
}

AllParametersPanel::~AllParametersPanel() {
    delete table_;
    delete filter_;
}

void AllParametersPanel::createTable() {
    table_ = new QTableWidget(kParameterCount, ColumnCount, &owner());
    owner().attachControl(table_, ControlId::AllParametersTable);
    table_->setFont(makePanelFont(13));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < ColumnCount; ++column)
        table_->setHorizontalHeaderItem(column,
                                        new QTableWidgetItem(QString::fromUtf8(kColumnTitles[column])));
    const std::array<int, ColumnCount> widths = {56, 360, 70, 48, 70, 110, 96, 150};
    for (int column = 0; column < ColumnCount; ++column)
        table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    const QColor reservedColour(128, 128, 128);
    for (int row = 0; row < kParameterCount; ++row) {
        const bool reserved = catalogueRow(row).maximum == 0;
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            if (column == Value || column == Raw || column == Default)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (reserved)
                item->setForeground(reservedColour);
            table_->setItem(row, column, item);
        }
    }
    QObject::connect(table_, &QTableWidget::cellActivated, table_, [this](int row, int) { editRow(row); });
    table_->hide();
}

void AllParametersPanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    Resize(owner().width(), owner().height());
    Refresh();
    applyFilter();
}

bool AllParametersPanel::showRow(int row, const ParameterTableRow& texts) {
    ParameterTableRow& shown = shown_[static_cast<std::size_t>(row)];
    bool changed = false;
    for (int column = 0; column < ColumnCount; ++column)
        if (field(texts, column) != field(shown, column)) {
            table_->item(row, column)->setText(text(field(texts, column)));
            changed = true;
        }
    shown = texts;
    return changed;
}

void AllParametersPanel::Refresh() {
    const DeviceValues values = owner().document().devices[deviceIndex].values();
    for (int row = 0; row < kParameterCount; ++row)
        showRow(row, parameterTableRow(values, row));
}

void AllParametersPanel::setFilterText(const QString& filterText) {
    filter_->setText(filterText);
}

void AllParametersPanel::applyFilter() {
    const std::string wanted = filter_->text().toStdString();
    for (int row = 0; row < kParameterCount; ++row) {
        const bool hidden = !rowMatchesFilter(catalogueRow(row), wanted);
        if (table_->isRowHidden(row) != hidden)
            table_->setRowHidden(row, hidden);
    }
}

QString AllParametersPanel::cellText(int row, Column column) const {
    return table_->item(row, column)->text();
}

bool AllParametersPanel::rowShown(int row) const {
    return !table_->isRowHidden(row);
}

int AllParametersPanel::shownRowCount() const {
    int count = 0;
    for (int row = 0; row < kParameterCount; ++row)
        count += rowShown(row) ? 1 : 0;
    return count;
}

void AllParametersPanel::editRow(int row) {
    if (row < 0 || row >= kParameterCount || !isWritableRow(catalogueRow(row)))
        return;
    editParameterOfCurrentDevice(owner(), catalogueRow(row));
    Refresh();
}

void AllParametersPanel::Hide() {
    table_->hide();
    filter_->hide();
}

void AllParametersPanel::Focus() {
    filter_->setFocus();
}

void AllParametersPanel::FocusNext(int controlId) {
    if (controlId == ControlId::ParameterFilter) {
        table_->setFocus();
        return;
    }
    CMainFrame* frame = owner().mainFrame();
    if (frame && frame->GetTreeView())
        frame->GetTreeView()->setFocus();
}

void AllParametersPanel::Paint(QPainter& dc) {
    drawHeadingBar(dc, owner().width(), headingFont_, QStringLiteral("Набор параметров: все параметры."),
                   kHeadingColour, kHeadingColour);
}

void AllParametersPanel::Resize(int cx, int cy) {
    const int width = std::max(0, cx - 6);
    filter_->setGeometry(2, kControlsTop, std::min(width, 260), kControlsHeight);
    table_->setGeometry(2, kTableTop, width, std::max(0, cy - kTableTop - 2));
    for (QWidget* control : {static_cast<QWidget*>(filter_), static_cast<QWidget*>(table_)}) {
        control->raise();
        control->show();
    }
}
