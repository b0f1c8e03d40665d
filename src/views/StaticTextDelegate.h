// Paints the cells of a table from glyph runs laid out once per text and
// width: a text is shaped (and cut to the column with an ellipsis) the first
// time it shows in a column of that width, so a repaint, also one of a cell
// whose value went back to a text shown before, draws prepared glyphs. Paints
// what the cell asks for: its background brush, its foreground colour, its
// alignment, the selection.
#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class StaticTextDelegate : public QStyledItemDelegate {
public:
    explicit StaticTextDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Prepared texts kept at most; the store starts afresh beyond that.
    static constexpr int kMaxPrepared = 4096;

private:
    const QStaticText& prepared(const QString& text, int width, const QFont& font) const;

    mutable QHash<QString, QStaticText> prepared_; // by "width<TAB>text"
    mutable QFont font_;                           // the font the texts were prepared in
};
