// The state panel: the eight decoded items of the selected device, refreshed
// row by row as replies change them, and its list's layout at the view's
// minimum width.
#include "ViewFixture.h"

#include "PanelTestEnvironment.h"
#include "state/DeviceStatePanel.h"
#include "views/ParameterListCtrl.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

// Qt Test runs init() before and cleanup() after each test function, so the fixture is new every
// time, while environment_ and profile_ live as long as the test object.
class DeviceStatePanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    MemoryProfile profile_;
    std::unique_ptr<ViewFixture> fixture_;
    // Fetched again in each init(), because cleanup() drops the fixture it came from.
    DeviceStatePanel* panel_ = nullptr;

    DeviceRecord& record(int device) { return fixture_->document.devices[static_cast<std::size_t>(device)]; }
    // A current limit of 100 A read from the relay, so that a full-scale
    // word reads 100 A.
    void setCurrentLimit(int device) {
        // 0x30 = 1 with 0x31 = 0 gives the limit of 100, and 0x32 = 0 shows it without decimals.
        storeParameterReply(record(device), 0x30, 1);
        storeParameterReply(record(device), 0x31, 0);
        storeParameterReply(record(device), 0x32, 0);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ViewFixture>(profile_, QSize(760, 400));
        panel_ = fixture_->panel<DeviceStatePanel>(PanelKind::State);
        QVERIFY(panel_);
    }
    void cleanup() { fixture_.reset(); }

    void neverConnectedDeviceShowsIdleItems() {
        fixture_->select(5, PanelKind::State);
        ParameterListCtrl* list = panel_->stateList();
        QVERIFY(list->isVisible());
        QCOMPARE(list->geometry(), QRect(2, 32, 754, 366));
        QCOMPARE(list->rowCount(), 8);
        // Rows 6 and 7 bear the same name and differ only in how the value is written, so items
        // are told apart by row.
        const QStringList names{"Ток фазы А",     "Ток фазы B",      "Ток фазы C", "Средний ток",
                                "Состояние ЗЕЛТ", "Состояние связи", "Моторесурс", "Моторесурс"};
        for (int row = 0; row < 8; ++row) {
            QCOMPARE(list->cellText(row, 1), names[row]);
            QCOMPARE(list->cellText(row, 0), QString());
            if (row >= 4)
                QCOMPARE(list->cellText(row, 3), QString());
        }
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(list->cellText(row, 2), QStringLiteral("не считан"));
            QCOMPARE(list->cellText(row, 3), QStringLiteral("не считаны П30, П31, П32"));
        }
        QCOMPARE(list->cellText(4, 2), QStringLiteral("Норма"));
        QCOMPARE(list->cellText(5, 2), QStringLiteral("Не работает"));
        QCOMPARE(list->cellText(6, 2), QStringLiteral("0 часов"));
        QCOMPARE(list->cellText(7, 2), QStringLiteral("0 дней 0 час 0 мин 0 сек (0 сек)"));
    }

    void aPhaseCurrentChangeRedrawsOnlyItsRow() {
        setCurrentLimit(1);
        std::array<std::int16_t, 32> words{};
        storeAnalogReply(record(1), words); // the link is up from the first reply on
        fixture_->select(1, PanelKind::State);
        ParameterListCtrl* list = panel_->stateList();
        QCOMPARE(list->cellText(5, 2), QStringLiteral("Подключен"));
        // Lets repaints still pending from the selection finish before the counts are taken.
        QTest::qWait(300);
        std::array<int, 8> before{};
        for (int row = 0; row < 8; ++row)
            before[static_cast<std::size_t>(row)] = list->rowPaintCount(row);

        // 16384 of 32767 at a 100 A limit is about 50 A. The average in row 3 is expected to stay
        // unpainted too, although one phase changed.
        words[4] = 16384; // phase B at half scale
        storeAnalogReply(record(1), words);
        QTRY_COMPARE_WITH_TIMEOUT(list->cellText(1, 2), QStringLiteral("50 A"), 1000);
        // Leaves time for a late second repaint, which would spoil the exact counts below.
        QTest::qWait(200);
        for (int row = 0; row < 8; ++row)
            QCOMPARE(list->rowPaintCount(row), before[static_cast<std::size_t>(row)] + (row == 1 ? 1 : 0));

        // Another device's state node refills the list with that device's items.
        fixture_->select(6, PanelKind::State);
        QCOMPARE(list->rowCount(), 8);
        QCOMPARE(list->cellText(1, 2), QStringLiteral("не считан"));
        QCOMPARE(list->cellText(5, 2), QStringLiteral("Не работает"));
    }

    void minimumWidthKeepsColumnsAndScrolls() {
        fixture_->select(0, PanelKind::State);
        fixture_->view.resize(250, 400);
        ParameterListCtrl* list = panel_->stateList();
        // The view 760 wide left the list 754, six less, so 294 matches a view 300 wide and not
        // the 250 asked for.
        QTRY_COMPARE_WITH_TIMEOUT(list->width(), 294, 1000);
        const int widths[] = {64, 256, 128, 256};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(list->header()->sectionSize(column), widths[column]);
        // The columns add up to 64 + 256 + 128 + 256 = 704, far more than 294, so the list has to
        // scroll rather than shrink them.
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    }
};

// The macro creates the QApplication before the test object, so environment_ is constructed with
// the application in place.
QTEST_MAIN(DeviceStatePanelTest)
#include "DeviceStatePanelTest.moc"
