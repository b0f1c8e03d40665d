// The four-column list (identifier, name, value, notes) of the state panel and
// the group panel. It keeps its own copy of every cell's text and a mark per
// row that says the text changed, so a periodic refresh can push every value
// into it and only rows whose text really changed are drawn again. Rows are
// drawn by drawRow from that copy, never from the item texts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTreeWidget>

#include <array>

struct ParameterDescriptor;

class ParameterListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 32;
    static constexpr int kColumnCount = 4;
    static constexpr int kValueColumn = 2;
    static constexpr int kNoteColumn = 3;

    // Created hidden, with the standard columns; the owning panel places it.
    ParameterListCtrl(QWidget* parent, int controlId);

    int controlId() const { return controlId_; }

    // Appends a row and returns its index, or -1 when the list already holds
    // kMaxRows rows. The first row of an empty list becomes selected and current.
    int AddRow(const QString& identifier, const QString& name, const QString& value, const QString& notes,
               const ParameterDescriptor* itemData);
    // Removes every row; the cached texts and marks stay.
    void DeleteAllRows();
    // Stores the text and marks the row changed only when it differs from the
    // stored one (exact comparison).
    void SetCellText(int row, int column, const QString& text);
    // A stale row shows a value that is no longer current (the device's link
    // is down): its texts are drawn in kStaleColour. A change marks the row.
    void setRowStale(int row, bool stale);
    bool rowStale(int row) const;
    static QColor staleColour();
    // Asks for a redraw of every listed row that is marked changed; drawing
    // the row clears its mark.
    void RedrawChangedRows();

    int rowCount() const { return rowCount_; }
    const ParameterDescriptor* rowData(int row) const;
    const QString& cellText(int row, int column) const;
    bool rowChanged(int row) const;
    // The rectangle of a whole row in viewport coordinates (empty past the rows).
    QRect rowRect(int row) const;

    // How often each row was drawn since construction (for tests and diagnostics).
    int rowPaintCount(int row) const;
    int totalRowPaintCount() const;

    const QFont& labelFont() const { return labelFont_; }
    const QFont& valueFont() const { return valueFont_; }

signals:
    // A double click or Enter on a row.
    void rowActivated(int row);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUpColumns();
    bool rowHighlighted(int row) const;
    void drawCells(QPainter* painter, int row, const QRect& labelRect) const;
    void drawGridLines(QPainter* painter, const QRect& bounds) const;
    static bool validCell(int row, int column);

    const int controlId_;
    QFont labelFont_;
    QFont valueFont_;
    std::array<std::array<QString, kMaxRows>, kColumnCount> cellText_{};
    std::array<const ParameterDescriptor*, kMaxRows> rowData_{};
    mutable std::array<bool, kMaxRows> rowChanged_{};
    std::array<bool, kMaxRows> rowStale_{};
    int rowCount_ = 0;
    mutable std::array<int, kMaxRows> rowPaints_{};
};
