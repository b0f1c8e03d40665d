/*
 * Each paint() fills the cell's ground, gets a laid-out text from prepared() and places it by its
 * own measured size. The store of texts is mutable because painting is const, and it serves one
 * font at a time, so cells in differing fonts that take turns empty it at every change.
 */
#include "views/StaticTextDelegate.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kTextMargin = 3; // as the style leaves beside a cell's text
}

StaticTextDelegate::StaticTextDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QStaticText& StaticTextDelegate::prepared(const QString& text, int width, const QFont& font) const {
    // The key holds no font, so a new font must empty the store or glyphs of the old one would be
    // drawn. Emptying also ends the life of references handed out before, so a caller may use its
    // result only until the next call.
    if (font != font_ || prepared_.size() >= kMaxPrepared) {
        prepared_.clear();
        font_ = font;
    }
    // The width is all digits, so the first tab ends it and a text with tabs of its own cannot
    // collide with another key.
    const QString key = QString::number(width) + QLatin1Char('\t') + text;
    const auto found = prepared_.constFind(key);
    if (found != prepared_.constEnd())
        return *found;
    QStaticText shown(text);
    // Without this, a value that looks like HTML would be laid out as rich text.
    shown.setTextFormat(Qt::PlainText);
    shown.prepare(QTransform(), font);
    // The full text is measured first, and only one that is too wide is cut; setText() discards
    // the layout, hence the second prepare().
    if (shown.size().width() > width) {
        shown.setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        shown.prepare(QTransform(), font);
    }
    return *prepared_.insert(key, shown);
}

void StaticTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Normal, QPalette::Highlight));
    else if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
        painter->fillRect(option.rect, background.value<QBrush>());

    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const QRect area = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QStaticText& shown = prepared(text, area.width(), option.font);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QColor colour = option.palette.color(QPalette::Normal, QPalette::Text);
    if (selected)
        colour = option.palette.color(QPalette::Normal, QPalette::HighlightedText);
    else if (foreground.canConvert<QBrush>() && foreground.value<QBrush>().style() != Qt::NoBrush)
        colour = foreground.value<QBrush>().color();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QSizeF size = shown.size();
    // QRect::right() is left + width - 1, so 1 is added to reach the edge. In a cell at 100 that
    // is 60 wide, the area runs from 103 to 156, and a text 20 wide starts at 137 and ends at 157.
    const qreal x = alignment & Qt::AlignRight ? area.right() + 1 - size.width() : area.left();
    const qreal y = area.top() + (area.height() - size.height()) / 2;
    // The text lies within the cell: it was cut to the cell's width.
    painter->setPen(colour);
    painter->setFont(option.font);
    painter->drawStaticText(QPointF(x, y), shown);
}
