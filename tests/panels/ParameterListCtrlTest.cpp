// The owner-drawn list: its text cache and changed-row marks decide which rows
// are drawn again, and its drawing follows focus, selection and alignment.
#include "views/ParameterListCtrl.h"
#include "PanelTestEnvironment.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Fills the list directly, without a panel around it, and checks its drawing by counters and by
// pixels. A text set in a cell is compared with the cached one; a difference marks the row,
// RedrawChangedRows() gets marked rows painted, and painting clears the mark. Painting happens in
// the event loop, so tests call settle() before they compare counts. Pixel checks grab a single
// row, so y = 0 is its top edge, and the columns start at x = 0, 64, 320 and 448.
class ParameterListCtrlTest : public QObject {
    Q_OBJECT

private:
    PanelTestEnvironment environment_;
    // Owns list_ as its child widget, so resetting it deletes both.
    std::unique_ptr<QWidget> host_;
    ParameterListCtrl* list_ = nullptr;

    // The texts depend on the row number alone, so a test can set the same text again and expect
    // no mark.
    void fillRows(int count) {
        for (int row = 0; row < count; ++row)
            list_->AddRow(QStringLiteral("П%1").arg(row), QStringLiteral("Параметр %1").arg(row),
                          QStringLiteral(" %1").arg(row), QString(), nullptr);
    }
    void settle() { QTest::qWait(50); }
    // Pixels of a row's top edge drawn in the row's text colour.
    int focusDots(int row, QPalette::ColorRole textRole) {
        // The caller names the role the row is drawn in: HighlightedText for the selected row with
        // focus, Text otherwise. With the wrong role a focus line would go uncounted.
        const QImage image = rowImage(row);
        const QRgb dot = list_->palette().color(textRole).rgb();
        int dots = 0;
        for (int x = 0; x < 704; ++x)
            dots += image.pixel(x, 0) == dot ? 1 : 0;
        return dots;
    }
    QImage rowImage(int row) { return list_->viewport()->grab(list_->rowRect(row)).toImage(); }
    // x of the rightmost pixel in `image` that differs from its top-left corner
    // within the horizontal span [left, right), or -1.
    static int rightmostInk(const QImage& image, int left, int right) {
        // Goes from right to left and stops at the first column with ink. Two pixels at the top
        // and at the bottom are skipped, which keeps the focus line from counting as text. The
        // background is sampled from the image itself, so a highlighted row works as well.
        const QRgb background = image.pixel(left, 1);
        for (int x = right - 1; x >= left; --x)
            for (int y = 2; y < image.height() - 2; ++y)
                if (image.pixel(x, y) != background)
                    return x;
        return -1;
    }

private slots:
    void init() {
        host_ = std::make_unique<QWidget>();
        host_->resize(760, 400);
        list_ = new ParameterListCtrl(host_.get(), 500);
        list_->setGeometry(2, 32, 740, 300);
        host_->show();
        list_->show();
        // Paint counts mean nothing until the window is exposed and receives paint events.
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    }
    void cleanup() { host_.reset(); }

    void unchangedRefreshDrawsNoRow() {
        fillRows(8);
        settle();
        for (int row = 0; row < 8; ++row)
            QVERIFY(!list_->rowChanged(row));
        const int before = list_->totalRowPaintCount();
        // Makes sure that painting took place at all; otherwise the equality below would also hold
        // for a list that never paints.
        QVERIFY(before >= 8);

        for (int pass = 0; pass < 3; ++pass) {
            for (int row = 0; row < 8; ++row)
                list_->SetCellText(row, 2, QStringLiteral(" %1").arg(row));
            list_->RedrawChangedRows();
            settle();
        }
        QCOMPARE(list_->totalRowPaintCount(), before);
    }

    void changedCellRedrawsOnlyItsRow() {
        fillRows(8);
        settle();
        int counts[8];
        for (int row = 0; row < 8; ++row)
            counts[row] = list_->rowPaintCount(row);

        // The second call finds its text already in the cache and must leave the mark set by the
        // first in place.
        list_->SetCellText(5, 2, QStringLiteral(" 55"));
        list_->SetCellText(5, 2, QStringLiteral(" 55"));
        list_->SetCellText(3, 2, QStringLiteral(" 3")); // same text: no mark
        QVERIFY(list_->rowChanged(5));
        QVERIFY(!list_->rowChanged(3));
        list_->RedrawChangedRows();
        settle();

        for (int row = 0; row < 8; ++row)
            QCOMPARE(list_->rowPaintCount(row), counts[row] + (row == 5 ? 1 : 0));
        QVERIFY(!list_->rowChanged(5));
        QCOMPARE(list_->cellText(5, 2), QStringLiteral(" 55"));
        // Comparison is exact: a case change is a change.
        list_->SetCellText(5, 1, QStringLiteral("параметр 5"));
        QVERIFY(list_->rowChanged(5));
    }

    void deleteAllRowsKeepsCacheAndRestartsAtZero() {
        fillRows(3);
        settle();
        list_->DeleteAllRows();
        QCOMPARE(list_->rowCount(), 0);
        QCOMPARE(list_->topLevelItemCount(), 0);
        QCOMPARE(list_->cellText(1, 1), QStringLiteral("Параметр 1"));

        int marker = 0;
        // The address only serves as a recognisable value; the test never reads a descriptor
        // through it.
        auto* data = reinterpret_cast<const ParameterDescriptor*>(&marker);
        QCOMPARE(list_->AddRow(QStringLiteral("П0"), QStringLiteral("Другое"), QStringLiteral(" 0"), QString(), data),
                 0);
        QVERIFY(list_->selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(list_->currentIndex().row(), 0);
        QCOMPARE(list_->rowData(0), data);
        QCOMPARE(list_->rowData(1), nullptr);
        // Read before the event loop runs, so the painting of the new row is counted after it.
        const int before = list_->rowPaintCount(0);
        settle();
        // A fresh row is drawn although only its name differs from the cache.
        QVERIFY(list_->rowPaintCount(0) > before);
        QCOMPARE(list_->AddRow({}, {}, {}, {}, nullptr), 1);
    }

    void refusesRowsPastCapacity() {
        fillRows(ParameterListCtrl::kMaxRows);
        QCOMPARE(list_->rowCount(), ParameterListCtrl::kMaxRows);
        QCOMPARE(list_->AddRow(QStringLiteral("x"), {}, {}, {}, nullptr), -1);
        QCOMPARE(list_->rowCount(), ParameterListCtrl::kMaxRows);
        QCOMPARE(list_->topLevelItemCount(), ParameterListCtrl::kMaxRows);
        // kMaxRows and kColumnCount are the first indexes outside the valid ranges, since counting
        // starts at 0. Such writes are ignored, and reading such a row gives an empty string.
        list_->SetCellText(ParameterListCtrl::kMaxRows, 0, QStringLiteral("out of range"));
        list_->SetCellText(0, ParameterListCtrl::kColumnCount, QStringLiteral("out of range"));
        QCOMPARE(list_->cellText(ParameterListCtrl::kMaxRows, 0), QString());
    }

    void selectedRowHighlightedOnlyWithFocus() {
        fillRows(2);
        // A stack object with host_ as its parent: it is destroyed at the end of this test, before
        // cleanup() deletes host_, so it is not deleted twice.
        QWidget other(host_.get());
        other.setFocusPolicy(Qt::StrongFocus);
        other.setGeometry(0, 0, 10, 10);
        other.show();
        host_->activateWindow();
        // Keyboard focus needs an active window; without one hasFocus() below would stay false.
        QVERIFY(QTest::qWaitForWindowActive(host_.get()));
        other.setFocus();
        settle();
        const QColor highlight = list_->palette().color(QPalette::Highlight);
        const QColor base = list_->palette().color(QPalette::Base);
        // Sample inside the notes column, away from text and grid lines.
        const QPoint probe(64 + 256 + 128 + 200, 3);
        // Row 0 has been selected since it was added to the empty list, yet it keeps the plain
        // background while the other widget has the focus.
        QCOMPARE(QColor(rowImage(0).pixel(probe)), base);

        QCOMPARE(focusDots(0, QPalette::Text), 0);

        list_->setFocus();
        settle();
        QVERIFY(list_->hasFocus());
        QCOMPARE(QColor(rowImage(0).pixel(probe)), highlight);
        QCOMPARE(QColor(rowImage(1).pixel(probe)), base);
        // The focus rectangle: a dotted line along the current row's top edge.
        QVERIFY(focusDots(0, QPalette::HighlightedText) > 100);
        QCOMPARE(focusDots(1, QPalette::Text), 0);
    }

    void valueColumnIsRightAlignedInFixedPitch() {
        // Fixed pitch as drawn: every digit, the point, the minus and the
        // space advance alike (fontconfig may report a face with a few wider
        // glyphs as proportional), and the labels' face is proportional.
        const QFontMetrics value(list_->valueFont());
        const int advance = value.horizontalAdvance(QLatin1Char('0'));
        for (QChar glyph : QStringLiteral("123456789.- "))
            QCOMPARE(value.horizontalAdvance(glyph), advance);
        const QFontMetrics label(list_->labelFont());
        QVERIFY(label.horizontalAdvance(QLatin1Char('1')) != label.horizontalAdvance(QLatin1Char('W')));
        // Values are never smaller than their labels, and fit the 17-pixel row.
        QVERIFY2(QFontInfo(list_->valueFont()).pixelSize() >= QFontInfo(list_->labelFont()).pixelSize(),
                 qPrintable(QFontInfo(list_->valueFont()).family()));
        QVERIFY(value.height() <= 17);
        QCOMPARE(list_->header()->sectionSize(2), 128);
        // Texts of five and four characters must end at the same place, which left alignment would
        // not give.
        list_->AddRow(QStringLiteral("П01"), QStringLiteral("Имя"), QStringLiteral(" 1.50"), QString(), nullptr);
        list_->AddRow(QStringLiteral("П02"), QStringLiteral("Имя"), QStringLiteral("-100"), QString(), nullptr);
        settle();
        // The value column covers x = 320 to 447. The grid line is at 447, so the scan below takes
        // in 321 to 446.
        const int cellLeft = 64 + 256;
        const int cellRight = cellLeft + 128; // exclusive; its last pixel holds the grid line
        for (int row = 0; row < 2; ++row) {
            const QImage image = rowImage(row);
            // With cellRight at 448 the last ink must lie at 440, 441 or 442: the text ends 5
            // pixels before the edge, with 3 pixels of leeway for the blank side of the last
            // glyph.
            const int ink = rightmostInk(image, cellLeft + 1, cellRight - 1);
            QVERIFY2(ink >= cellRight - 5 - 3 && ink < cellRight - 5, qPrintable(QString::number(ink)));
        }
        // Identifier text starts 26 pixels into column 0.
        const QImage first = rowImage(0);
        int leftInk = -1;
        // The break leaves only the inner loop; the outer one ends through its own condition once
        // leftInk is set.
        for (int x = 1; x < 64 && leftInk < 0; ++x)
            for (int y = 2; y < first.height() - 2; ++y)
                if (first.pixel(x, y) != first.pixel(1, 1)) {
                    leftInk = x;
                    break;
                }
        QVERIFY2(leftInk >= 26 && leftInk <= 28, qPrintable(QString::number(leftInk)));
    }

    void doubleClickAndEnterActivateRow() {
        fillRows(3);
        settle();
        QSignalSpy spy(list_, &ParameterListCtrl::rowActivated);
        const QPoint centre = list_->rowRect(2).center();
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(spy.count(), 0);
        QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), 2);

        list_->setFocus();
        // Enter acts on the current row, which the clicks left at row 2, so row 1 is made current
        // to tell the two apart.
        list_->setCurrentIndex(list_->model()->index(1, 0));
        QTest::keyClick(list_, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toInt(), 1);
    }
};

QTEST_MAIN(ParameterListCtrlTest)
#include "ParameterListCtrlTest.moc"
