// Input that must not change what the user did not mean to change, and the
// keyboard paths: the wheel over an unfocused list, a click on empty tree
// space, opening a node, Enter and Space on a group link, F6 into the shown
// panel, the toolbar's title and menus without pictures.
#include "ShellFixture.h"
#include "ShellTestMain.h"

#include "views/ControlIds.h"
#include "views/LinkLabel.h"

#include <QComboBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QWheelEvent>

namespace {

// One notch of the wheel, turned down, over the middle of `control`.
void turnWheel(QWidget* control) {
    // The event needs the same point twice, in the control's own coordinates and on the screen. An
    // angle delta of 120 eighths of a degree is 15 degrees, one notch; the minus sign turns it
    // down, which in a combo box picks the next row.
    const QPointF centre = QRectF(control->rect()).center();
    QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the caller can check the result on the next line, and the
    // event may live on the stack.
    QApplication::sendEvent(control, &wheel);
}

// A double click as the window system delivers it: press, release, press,
// double click, release (QTest's double click leaves the second press out).
void doubleClick(QWidget* widget, QPoint at) {
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    // The buttons argument is the state after the event: the left button is in it for a press or
    // double click and gone from it for a release.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

// The tree node of device 0 that shows a panel: 0 connection, 3 oscilloscope.
constexpr int kConnectionNode = 0;
constexpr int kOscilloscopeNode = 3;

} // namespace

class InputGuardTest : public QObject {
    Q_OBJECT

private slots:
    // The rows name a list by the tree node whose panel holds it and by its control id. The key is
    // the profile entry that would show up if a changed row were written.
    void wheelOverUnfocusedListChangesNothing_data() {
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("profileKey"); // written by the panel's refresh; empty for none
        QTest::newRow("port") << kConnectionNode << ControlId::PortList << "Device0_COMPort";
        QTest::newRow("address") << kConnectionNode << ControlId::AddressList << "Device0_Address";
        QTest::newRow("speed") << kConnectionNode << ControlId::SpeedList << "Device0_COMSpeed";
        QTest::newRow("grid step") << kOscilloscopeNode << ControlId::GridStepList << "";
        QTest::newRow("record length") << kOscilloscopeNode << ControlId::RecordLengthList << "";
        QTest::newRow("scan rate") << kOscilloscopeNode << ControlId::ScanRateList << "";
    }
    // Turns the wheel over the same list twice, first with the focus in the tree and then with the
    // focus in the list. The second half shows that the event does work, so the first half cannot
    // pass merely because the wheel had no effect.
    void wheelOverUnfocusedListChangesNothing() {
        QFETCH(int, node);
        QFETCH(int, id);
        QFETCH(QString, profileKey);
        ShellFixture shell;
        QVERIFY(shell.shown());
        // Widgets hold the focus only while their window is active, so the focus checks below
        // depend on this.
        shell.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell.frame));
        shell.click(shell.node(0, {node}));
        auto* list = qobject_cast<QComboBox*>(shell.view().findControl(id));
        QVERIFY(list && list->isVisible() && list->isEnabled());
        shell.tree().setFocus();
        const int row = list->currentIndex();
        // There must be a row below the current one. On the last row a wheel turned down would
        // change nothing anyway, and row + 1 could not be reached later.
        QVERIFY(row + 1 < list->count());

        turnWheel(list);
        QVERIFY(!list->hasFocus());
        QCOMPARE(list->currentIndex(), row);
        // The condition is never true, so this runs the event loop for three full refresh periods
        // and gives the panel time to write a wrongly changed row to the profile.
        runEventLoopUntil([] { return false; }, 3 * CZELTConfigurationView::kRefreshPeriodMs);
        if (!profileKey.isEmpty())
            QVERIFY(!shell.profile.contains(kProfileSection, profileKey.toStdString()));

        // Once the user has focused it, the wheel picks rows as usual.
        list->setFocus();
        QVERIFY(list->hasFocus());
        turnWheel(list);
        QCOMPARE(list->currentIndex(), row + 1);
    }

    // Selects the state node of device 2, then clicks below the last row. The current item, the
    // selection and the shown panel are checked apart, since Qt can clear the selection and still
    // keep the current item.
    void clickOnEmptyTreeSpaceKeepsTheSelection() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        QTreeWidgetItem* state = shell.node(2, {1});
        shell.click(state);
        QCOMPARE(shell.tree().currentItem(), state);
        const QPoint below(10, shell.tree().viewport()->height() - 5);
        // Guards the premise: if the open tree reached down to this point, the click would hit a
        // node and prove nothing.
        QVERIFY(!shell.tree().itemAt(below));
        QTest::mouseClick(shell.tree().viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(shell.tree().currentItem(), state);
        QCOMPARE(shell.tree().selectedItems(), QList<QTreeWidgetItem*>{state});
        QCOMPARE(int(shell.view().currentPanel()), int(PanelKind::State));
    }

    // How the README tells a new user to open a device's nodes.
    void doubleClickOrRightArrowOpensANode() {
        ShellFixture shell;
        QVERIFY(shell.shown());
        QTreeWidgetItem* device = shell.node(2);
        QVERIFY(!device->isExpanded());
        // The point stays good for both double clicks, because opening the node adds rows only
        // below it.
        const QPoint at = shell.tree().visualItemRect(device).center();
        doubleClick(shell.tree().viewport(), at);
        QVERIFY(device->isExpanded());
        doubleClick(shell.tree().viewport(), at);
        QVERIFY(!device->isExpanded());

        // The second double click left the device closed, so the Right key has something to open.
        // Its child 2, the parameter sets node, has children of its own and can be opened in the
        // same way.
        shell.tree().setCurrentItem(device);
        QTest::keyClick(&shell.tree(), Qt::Key_Right);
        QVERIFY(device->isExpanded());
        shell.tree().setCurrentItem(device->child(2));
        QTest::keyClick(&shell.tree(), Qt::Key_Right);
        QVERIFY(device->child(2)->isExpanded());
        // On an open node Left closes it; on a closed one it would move to the parent instead.
        QTest::keyClick(&shell.tree(), Qt::Key_Left);
        QVERIFY(!device->child(2)->isExpanded());
    }

    // The rows use different groups as well as different keys, so a link that led to one fixed
    // group would fail.
    void groupLinkAnswersEnterAndSpace_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("group");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 3;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 8;
        QTest::newRow("Space") << int(Qt::Key_Space) << 5;
    }
    void groupLinkAnswersEnterAndSpace() {
        QFETCH(int, key);
        QFETCH(int, group);
        ShellFixture shell;
        QVERIFY(shell.shown());
        shell.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell.frame));
        shell.click(shell.node(6, {2}));
        auto* link = qobject_cast<LinkLabel*>(shell.view().findControl(ControlId::groupLink(group)));
        QVERIFY(link && link->isVisible());
        // Taken before the focus arrives, as the picture the focused link has to differ from.
        const QImage unfocused = link->grab().toImage();
        link->setFocus(Qt::TabFocusReason);
        QVERIFY(link->hasFocus());
        QVERIFY2(link->grab().toImage() != unfocused, "a focused link looks like an unfocused one");

        QTest::keyClick(link, Qt::Key(key));
        // The key has to act through the tree: the group's node becomes current and its panel is
        // shown, as after a mouse click on the link.
        QCOMPARE(shell.tree().currentItem(), shell.node(6, {2, group}));
        QCOMPARE(int(shell.view().currentPanel()), int(PanelKind::GroupParameters));
    }

    void f6LandsOnTheShownPanelsFirstControl_data() {
        QTest::addColumn<QList<int>>("path"); // below device 1's item
        QTest::addColumn<int>("id");
        QTest::newRow("connection") << QList<int>{0} << ControlId::LinkStateBox;
        QTest::newRow("group") << QList<int>{2, 0} << ControlId::ParameterList;
        QTest::newRow("parameter sets") << QList<int>{2} << ControlId::groupLink(0);
    }
    // Opens a panel, puts the focus back in the tree and presses F6 twice: the first press must
    // reach the panel's first control, the second must return to the tree.
    void f6LandsOnTheShownPanelsFirstControl() {
        QFETCH(QList<int>, path);
        QFETCH(int, id);
        ShellFixture shell;
        QVERIFY(shell.shown());
        shell.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shell.frame));
        QTreeWidgetItem* item = shell.node(1);
        // Walks down from the device item: {2, 0} goes to the parameter sets and then to the first
        // group, while {2} stops at the sets.
        for (int child : path)
            item = item->child(child);
        shell.click(item);
        shell.tree().setFocus();
        QTRY_VERIFY(shell.tree().hasFocus());
        QTest::keyClick(&shell.frame, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), shell.view().findControl(id));
        QTest::keyClick(&shell.frame, Qt::Key_F6);
        QVERIFY(shell.tree().hasFocus());
    }

    void toolbarHasATitleAndMenusHaveNoPictures() {
        ShellFixture shell;
        QCOMPARE(shell.frame.toolBar()->windowTitle(), QStringLiteral("Панель"));
        QCOMPARE(shell.frame.toolBar()->toggleViewAction()->text(), QStringLiteral("Панель"));
        // Counted so that empty menus cannot pass the loop unnoticed. Separators count too; the
        // menus listed in MainFrameTest come to 11 + 2 + 2 + 1 = 16 entries.
        int items = 0;
        for (QAction* popup : shell.frame.menuBar()->actions()) {
            QVERIFY(popup->menu());
            for (QAction* item : popup->menu()->actions()) {
                ++items;
                // An entry may own an icon as long as the menu hides it. The commands share their
                // actions with the toolbar, which needs the icon.
                QVERIFY2(item->icon().isNull() || !item->isIconVisibleInMenu(), qPrintable(item->text()));
            }
        }
        QVERIFY(items >= 10);
        // The toolbar keeps its pictures.
        QVERIFY(!shell.frame.commandAction(CommandId::ReadDeviceParameters)->icon().isNull());
    }
};

ZELT_SHELL_TEST_MAIN(InputGuardTest)
#include "InputGuardTest.moc"
