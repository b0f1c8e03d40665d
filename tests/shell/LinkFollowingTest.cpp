// What the window shows follows the link as the communication side changes
// it, without the tree or the panels being told: the connection panel's
// banner, the tree's lamps, and the grey of live values and decoded state
// items that are no longer current.
#include "ShellFixture.h"
#include "ShellTestMain.h"

#include "state/DeviceStatePanel.h"
#include "state/StateDecoder.h"
#include "views/ParameterGroupPanel.h"
#include "views/ParameterListCtrl.h"

#include <QHeaderView>
#include <QPaintEvent>

namespace {

// A state and an analog reply stored as the scheduler stores them: the link
// is up and its polled values are this connection's.
void storePollReplies(DeviceRecord& record) {
    record.storeReply(record.transaction(TransactionKind::ReadState));
    record.storeReply(record.transaction(TransactionKind::ReadAnalogValues));
}

// Collects the regions of the paint events a widget receives.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
    ~PaintSpy() override { widget_.removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget& widget_;
};

// Whether the value cell of `row` holds ink of `colour`.
bool valueInkIs(ParameterListCtrl& list, int row, QColor colour) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect rowArea = list.rowRect(row);
    const int left = list.header()->sectionViewportPosition(ParameterListCtrl::kValueColumn);
    const int width = list.header()->sectionSize(ParameterListCtrl::kValueColumn);
    for (int y = rowArea.top(); y <= rowArea.bottom(); ++y)
        for (int x = left + 1; x < left + width - 1; ++x)
            if (image.pixelColor(x * image.width() / list.viewport()->width(),
                                 y * image.height() / list.viewport()->height()) == colour)
                return true;
    return false;
}

} // namespace

class LinkFollowingTest : public QObject {
    Q_OBJECT

private slots:
    // Loss and return repaint the banner's area within a refresh or two.
    void bannerRepaintedOnLossAndReturn() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        DeviceRecord& record = shell.document.devices[0];
        record.setLinkState(1);
        shell.click(shell.node(0, {0}));
        const QRect banner(0, 300, shell.view().width(), shell.view().height() - 300);
        for (std::uint8_t state : {0, 1}) {
            runEventLoopUntil([] { return false; }, 2 * CZELTConfigurationView::kRefreshPeriodMs);
            PaintSpy spy(shell.view());
            record.setLinkState(state);
            QVERIFY2(runEventLoopUntil([&] { return spy.painted.contains(banner); }, 2000),
                     state == 0 ? "not repainted on loss" : "not repainted on return");
        }
    }

    // Every device's lamp follows its link, whichever node is selected.
    void lampsFollowTheLinkWithoutReselection() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        shell.click(shell.node(0, {2, 4}));
        for (std::uint8_t state : {1, 0, 1}) {
            shell.document.devices[3].setLinkState(state);
            shell.document.devices[0].setLinkState(state);
            QVERIFY(runEventLoopUntil(
                [&] {
                    return CControlTreeView::itemImage(shell.node(3)) == state &&
                           CControlTreeView::itemImage(shell.node(0)) == state;
                },
                2000));
            QCOMPARE(CControlTreeView::itemImage(shell.node(5)), 0);
        }
        QCOMPARE(shell.tree().currentItem(), shell.node(0, {2, 4}));
    }

    // Live values of the group panel: grey until a reply renews them and
    // while the link is down, normal from the first good reply; the texts
    // stay.
    void liveValuesGreyWhileLinkDown() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        DeviceRecord& record = shell.document.devices[0];
        record.setLinkState(1);
        shell.click(shell.node(0, {2, 0}));
        auto& panel = dynamic_cast<ParameterGroupPanel&>(*shell.view().panel(PanelKind::GroupParameters));
        ParameterListCtrl& live = *panel.liveList();
        QVERIFY(live.rowCount() > 0);
        QVERIFY(live.rowStale(0)); // the link is up, but nothing has been heard
        storePollReplies(record);
        QVERIFY(runEventLoopUntil([&] { return !live.rowStale(0); }));
        const QString text = live.cellText(0, ParameterListCtrl::kValueColumn);
        QVERIFY(runEventLoopUntil([&] { return !live.rowChanged(0); }));
        QVERIFY(!live.rowStale(0));
        QVERIFY(!valueInkIs(live, 0, ParameterListCtrl::staleColour()));

        record.setLinkState(0);
        QVERIFY(runEventLoopUntil([&] { return live.rowStale(0) && !live.rowChanged(0); }));
        QVERIFY(valueInkIs(live, 0, ParameterListCtrl::staleColour()));
        QCOMPARE(live.cellText(0, ParameterListCtrl::kValueColumn), text);
        for (int row = 0; row < panel.parameterList()->rowCount(); ++row)
            QVERIFY(!panel.parameterList()->rowStale(row)); // parameters are not polled

        record.setLinkState(1);
        QVERIFY(runEventLoopUntil([&] { return !live.rowStale(0) && !live.rowChanged(0); }));
        QVERIFY(!valueInkIs(live, 0, ParameterListCtrl::staleColour()));
    }

    // The state panel: every decoded item grey while the link is down, but
    // the link condition, which is current.
    void stateItemsGreyWhileLinkDownButTheLinkCondition() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        DeviceRecord& record = shell.document.devices[1];
        storePollReplies(record);
        shell.click(shell.node(1, {1}));
        auto& panel = dynamic_cast<DeviceStatePanel&>(*shell.view().panel(PanelKind::State));
        ParameterListCtrl& list = *panel.stateList();
        QCOMPARE(list.rowCount(), kStateItemCount);
        for (std::uint8_t state : {0, 1}) {
            record.setLinkState(state);
            QVERIFY(runEventLoopUntil([&] { return list.rowStale(0) == (state == 0); }));
            for (int row = 0; row < kStateItemCount; ++row) {
                const bool link = row == static_cast<int>(StateItem::LinkCondition);
                QCOMPARE(list.rowStale(row), state == 0 && !link);
            }
        }
    }
};

ZELT_SHELL_TEST_MAIN(LinkFollowingTest)
#include "LinkFollowingTest.moc"
