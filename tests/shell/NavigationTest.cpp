// The device tree, the view's panel switching and timer, and the summary and
// parameter-sets panels, driven through clicks on the real widgets.
#include "ShellFixture.h"
#include "ShellTestMain.h"

#include "RecordingPaintDevice.h"
#include "views/ControlIds.h"
#include "views/LinkLabel.h"
#include "views/ParameterSetsPanel.h"
#include "views/TreeImages.h"

#include <QPainter>
#include <QSignalSpy>

#include <array>

namespace {

// What nodeTable expects of one child of a device. The data is given without the device number,
// which is added for each device.
struct Node {
    const char* text;
    std::uint32_t data;
    int image;
    bool bold;
};

// In tree order, so the index is also the child number used in the paths. The data holds the panel
// kind above bit 16 and the sub-index below it: 0x5000D is kind 5, sub-index 13.
const std::array<Node, 4> kDeviceChildren{{
    {"Подключение", 0x10000, 3, false},
    {"Состояние", 0x20001, 4, false},
    {"Набор параметров", 0x30000, 5, true},
    {"Осциллограф", 0x5000D, 6, false},
}};

// The position is the group number, shared by the child below the parameter sets node, the node's
// sub-index and the group's link.
const std::array<const char*, 10> kGroups{
    "Дискретные входы", "Дискретные выходы",  "Аналоговые входы", "Аналоговые выходы", "Фиксированные уставки", "ФПД",
    "Логика",           "Нештатные ситуации", "Протокол",         "Общие параметры"};

// Spies in every panel slot; returns them by kind.
std::array<SpyPanel*, kPanelCount> spyOnAllPanels(CZELTConfigurationView& view) {
    // The view owns the spies once they are set. The returned pointers are for reading only and
    // must not be used after a slot is given another panel.
    std::array<SpyPanel*, kPanelCount> spies{};
    for (int kind = 0; kind < kPanelCount; ++kind) {
        auto spy = std::make_unique<SpyPanel>(view);
        spies[static_cast<std::size_t>(kind)] = spy.get();
        view.setPanel(static_cast<PanelKind>(kind), std::move(spy));
    }
    return spies;
}

// An oscilloscope panel that counts its acquisition steps.
class ScopeSpy : public SpyPanel {
public:
    explicit ScopeSpy(CZELTConfigurationView& view) : SpyPanel(view) {
        // The spy is the context object of the connection, so Qt drops the connection when the spy
        // is destroyed and the lambda cannot run on a dead object. One signal may stand for
        // several steps, hence the sum.
        QObject::connect(&view, &CZELTConfigurationView::acquisitionDue, this, [this](int due) { ticks += due; });
    }
    int ticks = 0;
};

// A widget counts as visible only when its parents are shown too, so the tests show the frame
// first. The links have to exist even while another panel is showing.
bool anyLinkVisible(CZELTConfigurationView& view) {
    for (int id = ControlId::FirstGroupLink; id <= ControlId::LastGroupLink; ++id) {
        if (view.findControl(id)->isVisible())
            return true;
    }
    return false;
}

// Paints the current panel into a device that records texts and rectangles with their places and
// colours, so they can be checked without reading pixels.
std::unique_ptr<RecordingPaintDevice> paintShownPanel(CZELTConfigurationView& view) {
    auto device = std::make_unique<RecordingPaintDevice>(view.width(), view.height());
    // The painter is declared after the device, and on return it ends while the device lives on in
    // the caller's pointer.
    QPainter dc(device.get());
    view.shownPanel()->Paint(dc);
    return device;
}

// Looks for one pixel of exactly this colour. Blended edges of letters do not count, and the
// bounds are inclusive, as in QRect. The band must lie within the image.
bool hasPixel(const QImage& image, QRect band, QColor colour) {
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 127, 0);
const QColor kDarkBlue(0, 0, 127);

} // namespace

class NavigationTest : public QObject {
    Q_OBJECT

private slots:
    void nodeTable();
    void selectionShowsPanel_data();
    void selectionShowsPanel();
    void selectionRefreshesLamp();
    void groupLinkSelectsGroup_data();
    void groupLinkSelectsGroup();
    void leavingPanelHidesItsControlsFirst();
    void showingPanelLaidOutAtLeast300Wide();
    void timerRefreshesShowingPanelAndSamplesAlways();
    void summaryPanelTextsAndColours();
    void parameterSetsPanelLayout();
    void linkLabelPaintsAndClicks();
};

// Compares the whole tree with the tables above: texts, node data, pictures, bold type and the
// closed start state, for eight devices with four children each.
void NavigationTest::nodeTable() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    QCOMPARE(shell.tree().topLevelItemCount(), 8);
    QCOMPARE(shell.tree().visualItemRect(shell.node(0)).height(), CControlTreeView::kItemHeight);
    QCOMPARE(shell.tree().iconSize(), QSize(24, 16));
    for (int d = 0; d < 8; ++d) {
        // The device number takes the top byte. For device 3 this is 0x03000000, and its
        // oscilloscope node carries 0x0305000D.
        const std::uint32_t device = static_cast<std::uint32_t>(d) << 24;
        QTreeWidgetItem* item = shell.node(d);
        QCOMPARE(item->text(0), QStringLiteral("Устройство %1").arg(d));
        QVERIFY(item->font(0).bold());
        QCOMPARE(CControlTreeView::itemData(item), device);
        QCOMPARE(item->childCount(), 4);
        for (int c = 0; c < 4; ++c) {
            QTreeWidgetItem* child = item->child(c);
            QCOMPARE(child->text(0), QString::fromUtf8(kDeviceChildren[c].text));
            QCOMPARE(CControlTreeView::itemData(child), device | kDeviceChildren[c].data);
            QCOMPARE(CControlTreeView::itemImage(child), kDeviceChildren[c].image);
            QCOMPARE(child->font(0).bold(), kDeviceChildren[c].bold);
            QVERIFY(!child->isExpanded());
        }
        QTreeWidgetItem* sets = item->child(2);
        QCOMPARE(sets->childCount(), 11); // the ten groups, then the table of all parameters
        QTreeWidgetItem* all = sets->child(10);
        QCOMPARE(all->text(0), QStringLiteral("Все параметры"));
        QCOMPARE(CControlTreeView::itemData(all), device | 0x60000u);
        QCOMPARE(CControlTreeView::itemImage(all), 5);
        for (int g = 0; g < 10; ++g) {
            QCOMPARE(sets->child(g)->text(0), QString::fromUtf8(kGroups[g]));
            // Kind 4 with the group as sub-index: group 7 of device 6 has 0x06040007.
            QCOMPARE(CControlTreeView::itemData(sets->child(g)), device | 0x40000u | static_cast<std::uint32_t>(g));
            QCOMPARE(CControlTreeView::itemImage(sets->child(g)), 5);
            QVERIFY(!sets->child(g)->font(0).bold());
        }
    }
    // Seven different pictures of 24 x 16.
    QList<QImage> images;
    for (int k = 0; k < kTreeImageCount; ++k) {
        const QImage image = treeImage(static_cast<TreeImage>(k)).toImage();
        QCOMPARE(image.size(), QSize(24, 16));
        // Images are compared by content, so two kinds that shared one picture would fail here.
        QVERIFY(!images.contains(image));
        images << image;
    }
}

// The path leads down from the device item; an empty one means the device itself. Panel kinds 0 to
// 6 appear once each, with different devices, so a fixed device or kind would be noticed.
void NavigationTest::selectionShowsPanel_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("subIndex");
    QTest::newRow("device 5") << 5 << QList<int>{} << 0 << 0;
    QTest::newRow("connection of 2") << 2 << QList<int>{0} << 1 << 0;
    QTest::newRow("state of 3") << 3 << QList<int>{1} << 2 << 1;
    QTest::newRow("parameter sets of 1") << 1 << QList<int>{2} << 3 << 0;
    QTest::newRow("group 7 of 6") << 6 << QList<int>{2, 7} << 4 << 7;
    QTest::newRow("oscilloscope of 3") << 3 << QList<int>{3} << 5 << 13;
    QTest::newRow("all parameters of 4") << 4 << QList<int>{2, 10} << 6 << 0;
}

// Clicks one node and checks that tree, view and document agree on device and kind, and that the
// panel was activated with the node's sub-index.
void NavigationTest::selectionShowsPanel() {
    QFETCH(int, device);
    QFETCH(QList<int>, path);
    QFETCH(int, kind);
    QFETCH(int, subIndex);
    ShellFixture shell;
    QVERIFY(shell.shown());
    // Set before the click, so that both the leaving and the entering of a panel are recorded.
    const auto spies = spyOnAllPanels(shell.view());

    QTreeWidgetItem* item = shell.node(device);
    for (int child : path)
        item = item->child(child);
    shell.click(item);

    QCOMPARE(shell.tree().currentItem(), item);
    QCOMPARE(shell.tree().selectedDevice(), device);
    QCOMPARE(shell.tree().selectedKind(), kind);
    QCOMPARE(shell.tree().selectedSubIndex(), subIndex);
    QCOMPARE(shell.view().currentPanel(), kind);
    QCOMPARE(shell.document.currentDevice, device);
    const std::string activated = "Activate " + std::to_string(device) + " " + std::to_string(subIndex);
    // The summary panel showed at start; it is left first.
    QCOMPARE(spies[0]->calls.front(), std::string("Hide"));
    // For the device row the kind is 0 before and after the click. The summary panel is then
    // hidden and activated again with the new device, so both checks hold for the same spy.
    QCOMPARE(spies[static_cast<std::size_t>(kind)]->calls.back(), activated);
}

void NavigationTest::selectionRefreshesLamp() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    {
        // The selected device item shows the very picture of an unselected
        // one: its selected image is the same lamp, not a tinted variant.
        const QImage shot = shell.tree().viewport()->grab().toImage();
        // The middle pixel of the 24 x 16 picture stands for the lamp's colour.
        const QColor lamp = treeImage(TreeImage::RedLamp).toImage().pixelColor(12, 8);
        const QRect selected = shell.tree().visualItemRect(shell.node(0));
        const QRect other = shell.tree().visualItemRect(shell.node(1));
        // A negative x means not found yet, and both loops stop at the first hit. The offset is
        // found in an unselected row and then tried in the selected one, which avoids assuming
        // where the style draws the icon.
        QPoint at(-1, -1);
        for (int y = 0; y < other.height() && at.x() < 0; ++y) {
            for (int x = 0; x < 48 && at.x() < 0; ++x) {
                if (shot.pixelColor(other.left() + x, other.top() + y) == lamp)
                    at = QPoint(x, y);
            }
        }
        QVERIFY(at.x() >= 0);
        QCOMPARE(shot.pixelColor(selected.left() + at.x(), selected.top() + at.y()), lamp);
    }
    shell.document.devices[4].setLinkState(1);
    // No event has been handled since the link changed, so the picture must still be the old one.
    QCOMPARE(CControlTreeView::itemImage(shell.node(4)), 0); // not told yet
    // Selecting a child is enough to renew the lamp of its device, and device 0 must keep its own
    // picture.
    shell.click(shell.node(4, {1}));
    QCOMPARE(CControlTreeView::itemImage(shell.node(4)), 1);
    QCOMPARE(CControlTreeView::itemImage(shell.node(0)), 0);
    shell.document.devices[4].setLinkState(0);
    shell.click(shell.node(4));
    QCOMPARE(CControlTreeView::itemImage(shell.node(4)), 0);
}

void NavigationTest::groupLinkSelectsGroup_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("group");
    QTest::newRow("Протокол of 4") << 4 << 8;
    QTest::newRow("Общие параметры of 5") << 5 << 9;
    QTest::newRow("Нештатные ситуации of 0") << 0 << 7;
    QTest::newRow("Дискретные входы of 7") << 7 << 0;
}

// Clicks a group's link on the parameter sets panel and expects the same result as a click on the
// group's tree node, for the device that was selected before.
void NavigationTest::groupLinkSelectsGroup() {
    QFETCH(int, device);
    QFETCH(int, group);
    ShellFixture shell;
    QVERIFY(shell.shown());
    auto spy = std::make_unique<SpyPanel>(shell.view());
    SpyPanel* groupPanel = spy.get();
    shell.view().setPanel(PanelKind::GroupParameters, std::move(spy));

    shell.click(shell.node(device, {2}));
    QCOMPARE(shell.view().currentPanel(), 3);
    auto* link = qobject_cast<LinkLabel*>(shell.view().findControl(ControlId::groupLink(group)));
    QVERIFY(link && link->isVisible());
    // The point is in the link's own coordinates, well inside its 260 x 40 area.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 10));

    QTreeWidgetItem* expected = shell.node(device, {2, group});
    QCOMPARE(shell.tree().currentItem(), expected);
    QCOMPARE(expected->text(0), QString::fromUtf8(kGroups[static_cast<std::size_t>(group)]));
    QCOMPARE(shell.view().currentPanel(), 4);
    QCOMPARE(shell.document.currentDevice, device);
    QCOMPARE(groupPanel->calls.back(), "Activate " + std::to_string(device) + " " + std::to_string(group));
    // The parameter sets panel has been left, so its links have to be gone from the view.
    QVERIFY(!anyLinkVisible(shell.view()));
    // A link click neither connects nor disconnects.
    QVERIFY(!shell.document.devices[static_cast<std::size_t>(device)].isPortOpen());
    QCOMPARE(shell.document.devices[static_cast<std::size_t>(device)].linkState(), 0);
}

void NavigationTest::leavingPanelHidesItsControlsFirst() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    auto spy = std::make_unique<SpyPanel>(shell.view());
    SpyPanel* statePanel = spy.get();
    std::vector<bool> linksVisibleAtActivate;
    // Runs inside the state panel's activation, so it records whether the old links were still
    // there at that moment. A check after the click could not tell the order.
    statePanel->onActivate = [&] { linksVisibleAtActivate.push_back(anyLinkVisible(shell.view())); };
    shell.view().setPanel(PanelKind::State, std::move(spy));

    QVERIFY(!anyLinkVisible(shell.view()));
    shell.click(shell.node(2, {2}));
    QVERIFY(anyLinkVisible(shell.view()));
    shell.click(shell.node(2, {1}));
    // A single false says two things: the panel was activated once, and the links were hidden
    // before that.
    QCOMPARE(linksVisibleAtActivate, std::vector<bool>{false});
    shell.click(shell.node(2, {2}));
    QVERIFY(anyLinkVisible(shell.view()));
    // Leaving for the summary panel, which has no such hook, must hide the links as well.
    shell.click(shell.node(2));
    QVERIFY(!anyLinkVisible(shell.view()));
}

void NavigationTest::showingPanelLaidOutAtLeast300Wide() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    const auto spies = spyOnAllPanels(shell.view());
    // The tree takes 230 of these 420, which leaves the view less than 300 wide.
    shell.frame.resize(420, 500);
    QTRY_VERIFY(shell.view().width() < 300);
    QTRY_VERIFY(!spies[0]->calls.empty());
    // Only the width is raised to the minimum; the height is handed on as it is.
    QCOMPARE(spies[0]->calls.back(), "Resize 300 " + std::to_string(shell.view().height()));

    shell.frame.resize(972, 680);
    QTRY_VERIFY(shell.view().width() > 700);
    QCOMPARE(spies[0]->calls.back(),
             "Resize " + std::to_string(shell.view().width()) + " " + std::to_string(shell.view().height()));
    // Panels that are not showing must receive no call at all, neither for the narrow size nor for
    // the wide one.
    for (int kind = 1; kind < kPanelCount; ++kind)
        QVERIFY(spies[static_cast<std::size_t>(kind)]->calls.empty());
}

// Two things hang on the view's timer: the showing panel is refreshed, while acquisition steps go
// on whichever panel is shown.
void NavigationTest::timerRefreshesShowingPanelAndSamplesAlways() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    auto summary = std::make_unique<SpyPanel>(shell.view());
    auto connection = std::make_unique<SpyPanel>(shell.view());
    auto scope = std::make_unique<ScopeSpy>(shell.view());
    SpyPanel* summarySpy = summary.get();
    SpyPanel* connectionSpy = connection.get();
    ScopeSpy* scopeSpy = scope.get();
    shell.view().setPanel(PanelKind::Summary, std::move(summary));
    shell.view().setPanel(PanelKind::Connection, std::move(connection));
    shell.view().setPanel(PanelKind::Oscilloscope, std::move(scope));

    QVERIFY(runEventLoopUntil([&] { return summarySpy->count("Refresh") >= 3 && scopeSpy->ticks >= 3; }));
    QCOMPARE(connectionSpy->count("Refresh"), 0);
    QCOMPARE(scopeSpy->count("Refresh"), 0);

    // The summary count is taken after the click, because refreshes up to the switch are allowed;
    // from then on it has to stand still.
    shell.click(shell.node(1, {0}));
    const int summaryRefreshes = summarySpy->count("Refresh");
    const int ticks = scopeSpy->ticks;
    // Waiting for three further steps shows that sampling went on after the switch and did not
    // just keep its earlier count.
    QVERIFY(runEventLoopUntil([&] { return connectionSpy->count("Refresh") >= 3 && scopeSpy->ticks >= ticks + 3; }));
    QCOMPARE(summarySpy->count("Refresh"), summaryRefreshes);
}

// Checks the summary panel first by its recorded drawing, unconnected and then connected with file
// names set, and at the end by the pixels the view really shows.
void NavigationTest::summaryPanelTextsAndColours() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    {
        const auto painted = paintShownPanel(shell.view());
        const auto heading = painted->findText(QStringLiteral("Устройство 0."));
        QVERIFY(heading);
        QCOMPARE(heading->topLeft, QPointF(8, 2));
        QCOMPARE(heading->colour, QColor(Qt::white));
        const auto link = painted->findText(QStringLiteral("Состояние устройства: отключено"));
        QVERIFY(link);
        QCOMPARE(link->topLeft, QPointF(8, 26));
        QCOMPARE(link->colour, kRed);
        // No file used yet: the labels followed by nothing.
        QVERIFY(painted->findText(QStringLiteral("Имя файла переменных: ")));
        QVERIFY(painted->findText(QStringLiteral("Имя файла осциллографа: ")));
        int bars = 0;
        // Counts only the two heading bars: dark blue with an outline, 19 high, starting at 0 and
        // 152. Other rectangles the panel draws are passed over.
        for (const RecordedRect& rect : painted->rects()) {
            if (rect.fill == kDarkBlue && rect.outline.isValid() && (rect.rect.top() == 0 || rect.rect.top() == 152) &&
                rect.rect.height() == 19)
                ++bars;
        }
        QCOMPARE(bars, 2);
    }

    DeviceRecord& record = shell.document.devices[3];
    // The names are written straight into the record, as the panel reads them from there and no
    // file has to exist.
    record.parameterFileName = "/tmp/relays/pump station 3.prm";
    record.oscillogramFileName = "/tmp/relays/start-up.osc";
    record.setLinkState(1);
    shell.click(shell.node(3));
    {
        const auto painted = paintShownPanel(shell.view());
        QVERIFY(painted->findText(QStringLiteral("Устройство 3.")));
        const auto file = painted->findText(QStringLiteral("Имя файла переменных: /tmp/relays/pump station 3.prm"));
        QVERIFY(file);
        QCOMPARE(file->topLeft, QPointF(8, 50));
        QCOMPARE(file->colour, QColor(Qt::black));
        const auto scope = painted->findText(QStringLiteral("Имя файла осциллографа: /tmp/relays/start-up.osc"));
        QVERIFY(scope);
        QCOMPARE(scope->topLeft, QPointF(8, 74));
        const auto link = painted->findText(QStringLiteral("Состояние устройства: подключено"));
        QVERIFY(link);
        QCOMPARE(link->colour, kGreen);
    }

    // What the view itself shows: green while connected, red after a repaint
    // once the link is down.
    const QRect linkLine(8, 26, 250, 14);
    QImage shown = shell.view().grab().toImage();
    QVERIFY(hasPixel(shown, linkLine, kGreen));
    QVERIFY(!hasPixel(shown, linkLine, kRed));
    record.setLinkState(0);
    // Nothing else asks for a repaint here, since the event loop does not run between the change
    // and the grab.
    shell.view().update();
    shown = shell.view().grab().toImage();
    QVERIFY(hasPixel(shown, linkLine, kRed));
    QVERIFY(!hasPixel(shown, linkLine, kGreen));
}

// The links are children of the view, placed at fixed positions, and the heading is drawn by the
// panel itself; so the links are checked as widgets and the heading through the recorded drawing.
void NavigationTest::parameterSetsPanelLayout() {
    ShellFixture shell;
    QVERIFY(shell.shown());
    shell.click(shell.node(1, {2}));
    for (int n = 0; n < 10; ++n) {
        auto* link = qobject_cast<LinkLabel*>(shell.view().findControl(ControlId::groupLink(n)));
        QVERIFY(link);
        QCOMPARE(link->parentWidget(), &shell.view());
        QCOMPARE(link->text(), QString::fromUtf8(kGroups[static_cast<std::size_t>(n)]));
        // Links are 40 high but only 30 apart, so neighbours overlap by 10. Link 9 starts at 40 +
        // 30 * 9 = 310.
        QCOMPARE(link->geometry(), QRect(20, 40 + 30 * n, 260, 40));
        QCOMPARE(link->linkIndex(), n);
        // The low byte of the colour is red and the high one blue, as linkLabelPaintsAndClicks
        // shows, so 0x7F0000 is a dark blue.
        QCOMPARE(link->textColour(), 0x7F0000u);
        QVERIFY(link->font().bold());
        // The font keeps every name whole within its link.
        QVERIFY(link->fontMetrics().horizontalAdvance(link->text()) <= link->width());
    }
    const auto painted = paintShownPanel(shell.view());
    const auto heading = painted->findText(QStringLiteral("Наборы параметров."));
    QVERIFY(heading);
    QCOMPARE(heading->topLeft, QPointF(8, 2));
    QCOMPARE(heading->colour, QColor(Qt::white));
    // The heading bar must be drawn before anything else, or it would cover the text. Its blue is
    // not the one of the summary panel's bars.
    QCOMPARE(painted->rects().front().fill, QColor(0, 0, 155));

    // The links do not follow the view's size.
    shell.frame.resize(600, 400);
    QTRY_VERIFY(shell.view().width() < 400);
    QCOMPARE(shell.view().findControl(ControlId::groupLink(9))->geometry(), QRect(20, 310, 260, 40));
}

// Tests the link label alone, without the shell. The white parent keeps the background free of the
// text colours that are searched for.
void NavigationTest::linkLabelPaintsAndClicks() {
    QWidget parent;
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::white));
    parent.resize(300, 100);
    // The parent owns the label and deletes it at the end of the test.
    auto* label = new LinkLabel(QStringLiteral("Нештатные ситуации"), &parent);
    // Too narrow for this text in 14 point bold, so the label has to choose between wrapping and
    // cutting.
    label->setGeometry(10, 10, 60, 40);
    label->setFont(QFont(label->font().family(), 14, QFont::Bold));
    label->setTextColour(0x0000FF);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QImage image = label->grab().toImage();
    QCOMPARE(image.size(), QSize(60, 40));
    QVERIFY(hasPixel(image, QRect(0, 0, 60, 20), kRed));
    // One line, cut at the right edge: nothing below the first line.
    QVERIFY(!hasPixel(image, QRect(0, label->fontMetrics().height() + 1, 60, 40 - label->fontMetrics().height() - 1),
                      kRed));

    label->setTextColour(0xFF0000);
    label->update();
    image = label->grab().toImage();
    // After the change the new colour must be there and the old one gone, so the text is not drawn
    // over the former picture.
    QVERIFY(hasPixel(image, image.rect(), QColor(0, 0, 255)));
    QVERIFY(!hasPixel(image, image.rect(), kRed));

    // An empty text has to leave no ink behind.
    label->setText(QString());
    image = label->grab().toImage();
    QVERIFY(!hasPixel(image, image.rect(), QColor(0, 0, 255)));

    QSignalSpy clicks(label, &LinkLabel::clicked);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
    // The release is at x = 200, far outside the 60 wide label. A press that is dragged off the
    // link is no click, so the count stays at 1.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(200, 5));
    QCOMPARE(clicks.count(), 1);
}

ZELT_SHELL_TEST_MAIN(NavigationTest)
#include "NavigationTest.moc"
