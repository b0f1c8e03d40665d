/*
 * Keeps the texts, marks and descriptors of up to 32 rows in fixed arrays and paints the rows from
 * them, using the tree widget for geometry, scrolling, selection and focus. SetCellText and
 * setRowStale only record a difference and mark the row; RedrawChangedRows then schedules a
 * repaint of the marked rows, and drawRow clears the mark once the row is painted. Model row
 * numbers index the arrays directly, so rows are only appended or all removed, never sorted or
 * nested.
 */
#include "views/ParameterListCtrl.h"

#include "views/PanelDrawing.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kRowHeight = 17;
constexpr int kLabelLeftInset = 26;
constexpr int kLabelRightInset = 2;
constexpr int kCellInset = 5;

struct ColumnSpec {
    const char* heading;
    int width;
    Qt::Alignment alignment;
};

// The position in this table is the column number used by kValueColumn, kNoteColumn and cellText_.
// The starting widths add up to 704 pixels.
constexpr ColumnSpec kColumns[ParameterListCtrl::kColumnCount] = {
    {"Идентификатор", 64, Qt::AlignLeft},
    {"Название", 256, Qt::AlignLeft},
    {"Значение", 128, Qt::AlignRight},
    {"Примечания", 256, Qt::AlignLeft},
};

// Reduces a header alignment to one horizontal flag, dropping the vertical bits, so right plus
// vertical centre gives plain right. Whatever is neither right nor centred becomes left.
Qt::Alignment horizontalAlignment(int headerAlignment) {
    const auto alignment = Qt::Alignment(headerAlignment) & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignRight)
        return Qt::AlignRight;
    if (alignment & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}
} // namespace

ParameterListCtrl::ParameterListCtrl(QWidget* parent, int controlId)
    : QTreeWidget(parent), controlId_(controlId), labelFont_(makePanelFont(14, 400, "Arial Cyr")),
      valueFont_(makePanelFont(14, 400, "Courier New Cyr", true)) {
    // A fixed-pitch face with a taller cell is scaled further down than the
    // labels' face; values are never drawn smaller than their labels.
    if (valueFont_.pixelSize() < labelFont_.pixelSize())
        valueFont_.setPixelSize(labelFont_.pixelSize());
    setObjectName(QStringLiteral("control%1").arg(controlId));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Sorting would move items without moving the cached texts and descriptors, and rows would
    // then show and edit the wrong parameter.
    setSortingEnabled(false);
    setUpColumns();
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
    hide();
}

// The header is the single source for column widths and alignments: painting reads both back from
// it, so a width the user drags applies to cells and grid lines alike.
void ParameterListCtrl::setUpColumns() {
    setColumnCount(kColumnCount);
    QTreeWidgetItem* headings = headerItem();
    for (int column = 0; column < kColumnCount; ++column) {
        headings->setText(column, QString::fromUtf8(kColumns[column].heading));
        headings->setTextAlignment(column, kColumns[column].alignment | Qt::AlignVCenter);
    }
    QHeaderView* bar = header();
    bar->setStretchLastSection(false);
    // Painting adds up the widths in logical column order, which matches the header only while no
    // section can be moved.
    bar->setSectionsMovable(false);
    bar->setSectionsClickable(false);
    bar->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < kColumnCount; ++column)
        bar->resizeSection(column, kColumns[column].width);
}

// Checks against the capacity of the arrays, not the rows in use. AddRow depends on this, as it
// stores the texts of a row before counting it.
bool ParameterListCtrl::validCell(int row, int column) {
    return row >= 0 && row < kMaxRows && column >= 0 && column < kColumnCount;
}

int ParameterListCtrl::AddRow(const QString& identifier, const QString& name, const QString& value,
                              const QString& notes, const ParameterDescriptor* itemData) {
    if (rowCount_ >= kMaxRows)
        return -1;
    const int row = rowCount_;
    // The item's own text is never painted; the item is there to give the row its place and its
    // height of 17 pixels.
    auto* item = new QTreeWidgetItem(QStringList{identifier});
    item->setSizeHint(0, QSize(0, kRowHeight));
    addTopLevelItem(item);
    rowData_[row] = itemData;
    if (row == 0)
        setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The cache outlives DeleteAllRows, so refilling a row with the same texts leaves it unmarked;
    // the new item is painted by the view anyway.
    SetCellText(row, 0, identifier);
    SetCellText(row, 1, name);
    SetCellText(row, 2, value);
    SetCellText(row, 3, notes);
    ++rowCount_;
    return row;
}

// Dropping the descriptors keeps rowData from handing out one that belonged to the previous
// content.
void ParameterListCtrl::DeleteAllRows() {
    rowCount_ = 0;
    rowData_.fill(nullptr);
    clear();
}

void ParameterListCtrl::SetCellText(int row, int column, const QString& text) {
    if (!validCell(row, column))
        return;
    QString& stored = cellText_[column][row];
    if (stored == text)
        return;
    stored = text;
    rowChanged_[row] = true;
}

void ParameterListCtrl::setRowStale(int row, bool stale) {
    if (!validCell(row, 0) || rowStale_[row] == stale)
        return;
    rowStale_[row] = stale;
    rowChanged_[row] = true;
}

bool ParameterListCtrl::rowStale(int row) const { return validCell(row, 0) && rowStale_[row]; }

// Grey as disabled text is, darker than the grid lines so it stays legible.
QColor ParameterListCtrl::staleColour() { return QColor(128, 128, 128); }

// Marks are not cleared here, since update only schedules painting. A row scrolled out of sight
// stays marked until it is really drawn.
void ParameterListCtrl::RedrawChangedRows() {
    for (int row = 0; row < rowCount_; ++row)
        if (rowChanged_[row])
            viewport()->update(rowRect(row));
}

// Bounded by the rows in use, unlike cellText, which still returns the old texts of removed rows.
const ParameterDescriptor* ParameterListCtrl::rowData(int row) const {
    return row >= 0 && row < rowCount_ ? rowData_[row] : nullptr;
}

const QString& ParameterListCtrl::cellText(int row, int column) const {
    // Static because the function returns a reference, which has to outlive the call.
    static const QString empty;
    return validCell(row, column) ? cellText_[column][row] : empty;
}

bool ParameterListCtrl::rowChanged(int row) const { return validCell(row, 0) && rowChanged_[row]; }

QRect ParameterListCtrl::rowRect(int row) const {
    if (row < 0 || row >= rowCount_)
        return {};
    // The cell of column 0 gives only the vertical extent; the width is that of the viewport, so
    // one update covers all columns.
    const QRect cell = visualRect(model()->index(row, 0));
    return {0, cell.top(), viewport()->width(), cell.height()};
}

int ParameterListCtrl::rowPaintCount(int row) const { return validCell(row, 0) ? rowPaints_[row] : 0; }

int ParameterListCtrl::totalRowPaintCount() const {
    int total = 0;
    for (int count : rowPaints_)
        total += count;
    return total;
}

bool ParameterListCtrl::rowHighlighted(int row) const {
    // No "show selection always": a selected row is highlighted only while the list has focus.
    return hasFocus() && selectionModel()->isRowSelected(row, QModelIndex());
}

// Replaces the base class painting of the row completely. It is const by Qt's signature, which is
// why the change marks and paint counters are mutable.
void ParameterListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                                const QModelIndex& index) const {
    const int row = index.row();
    if (!validCell(row, 0))
        return;
    // The section position includes horizontal scrolling, so the left edge becomes negative when
    // the list is scrolled right, and everything drawn from it follows.
    const QRect label(header()->sectionViewportPosition(0), options.rect.top(), header()->sectionSize(0),
                      options.rect.height());
    const QRect bounds(label.left(), label.top(), header()->length(), label.height());
    const bool highlighted = rowHighlighted(row);

    painter->save();
    painter->fillRect(bounds, palette().color(highlighted ? QPalette::Highlight : QPalette::Base));
    QColor textColour = palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    if (rowStale_[row])
        textColour = highlighted ? palette().color(QPalette::Midlight) : staleColour();
    painter->setPen(textColour);
    // Qt erases the exposed area before every row paint, so the row is always drawn entire.
    drawCells(painter, row, label);
    rowChanged_[row] = false;
    ++rowPaints_[row];
    drawGridLines(painter, bounds);
    if (hasFocus() && currentIndex().row() == row) {
        // The pen still has the text colour here because drawGridLines restores the one it found.
        painter->setPen(QPen(painter->pen().color(), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // With a one pixel pen drawRect covers one pixel more than the rectangle each way, so it
        // is shrunk to keep the dotted frame inside the row.
        painter->drawRect(bounds.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void ParameterListCtrl::drawCells(QPainter* painter, int row, const QRect& label) const {
    constexpr int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    painter->setFont(labelFont_);
    painter->drawText(label.adjusted(kLabelLeftInset, 0, -kLabelRightInset, 0), flags | Qt::AlignLeft,
                      cellText_[0][row]);
    // Column 0 has its own insets and is drawn above. With the starting widths and no scrolling,
    // the others begin at 64, 320 and 448.
    int x = label.left() + label.width();
    for (int column = 1; column < kColumnCount; ++column) {
        const int width = header()->sectionSize(column);
        const QRect cell(x, label.top(), width, label.height());
        painter->setFont(column == kValueColumn ? valueFont_ : labelFont_);
        painter->drawText(cell.adjusted(kCellInset, 0, -kCellInset, 0),
                          flags | horizontalAlignment(headerItem()->textAlignment(column)), cellText_[column][row]);
        x += width;
    }
}

void ParameterListCtrl::drawGridLines(QPainter* painter, const QRect& bounds) const {
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    int x = bounds.left();
    for (int column = 0; column < kColumnCount; ++column) {
        x += header()->sectionSize(column);
        // Lines lie on the last pixel of each column, at 63, 319, 447 and 703 with the starting
        // widths, so they take no space from the next one.
        painter->drawLine(x - 1, bounds.top(), x - 1, bounds.bottom());
    }
    painter->drawLine(bounds.left(), bounds.bottom(), bounds.left() + bounds.width() - 1, bounds.bottom());
    painter->restore();
}

// Enter on a current row takes the same path as a double click and is not passed on; without a
// current row it goes to the base class like other keys.
void ParameterListCtrl::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
