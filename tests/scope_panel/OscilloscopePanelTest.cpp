// The oscilloscope panel on the real main frame and view: its controls and
// lists, the enabling rules, per-device settings, the offset up-down control,
// the colours with their profile, the scroll bar, and starting and stopping a
// recording (against a simulated relay, and at the recording's limit).
#include "scope/OscilloscopePanel.h"

#include "FrameFixture.h"
#include "PanelTestEnvironment.h"
#include "ViewFixture.h"
#include "platform/ScriptedPrompts.h"
#include "scope/ColourSwatchWidget.h"
#include "scope/OffsetSpinWidget.h"
#include "scope/ScopeAcquisition.h"
#include "shell/SettingsProfile.h"
#include "sim/SimulatedRelay.h"
#include "views/ControlIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <array>
#include <vector>

namespace {
// Works the oscilloscope panel with clicks and keys and compares its widgets with the ScopeState
// of the selected device. init() builds a new frame for each test; show() selects a device's
// oscilloscope node, which loads that device's settings into the panel, and scope() reaches the
// state behind it directly. One panel serves all devices, so several tests switch between them to
// see that nothing carries over. Recording and drawing run on the application's own tick, hence
// the timed waits. The link is either set up by markConnected() or, in one test, comes from a
// simulated relay.
constexpr int kTimeoutMs = 10000;
// Position of the oscilloscope among a device's nodes in the tree. Tests that leave the panel
// select node 0 or 1 instead.
constexpr int kOscilloscopeNode = 3;

// Right and bottom are exclusive: the width is right - left and the height bottom - top.
struct Rect {
    int id;
    int left, top, right, bottom;
};

// Every control in creation order; a drop-down list's bottom includes its
// dropped list.
std::vector<Rect> expectedRectangles() {
    using namespace ControlId;
    std::vector<Rect> rects;
    // The four trace rows lie 25 pixels apart, with y at 460, 485, 510 and 535. The seven controls
    // of a row are listed before the next row begins, as the creation order is compared too.
    for (int k = 0; k < 4; ++k) {
        const int y = 460 + 25 * k;
        rects.push_back({FirstTraceEnable + k, 60, y, 80, y + 20});
        rects.push_back({FirstTraceActive + k, 100, y, 120, y + 20});
        rects.push_back({FirstTraceColour + k, 140, y, 160, y + 20});
        rects.push_back({FirstTraceSource + k, 180, y, 360, y + 120});
        rects.push_back({FirstTraceOffset + k, 380, y, 450, y + 17});
        rects.push_back({FirstTraceSpin + k, 450, y, 460, y + 17});
        rects.push_back({FirstTraceScale + k, 480, y, 580, y + 17});
    }
    rects.push_back({StartButton, 600, 460, 700, 480});
    rects.push_back({StopButton, 600, 485, 700, 505});
    rects.push_back({AxesSwatch, 20, 420, 40, 440});
    rects.push_back({BackSwatch, 120, 420, 140, 440});
    rects.push_back({GridSwatch, 220, 420, 240, 440});
    rects.push_back({GridStepList, 600, 535, 700, 740});
    rects.push_back({RecordLengthList, 320, 420, 400, 737});
    rects.push_back({ScanRateList, 520, 420, 600, 700});
    // The right edge given here is not compared; the test works out the bar's width from that of
    // the view.
    rects.push_back({PlotScrollBar, 3, 390, 718, 410});
    return rects;
}

QStringList rowTexts(const QComboBox* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemText(row);
    return texts;
}

// The number stored with each row, not its text: seconds for the grid step, minutes for the record
// length and the tick divisor for the scan rate.
QList<int> rowValues(const QComboBox* list) {
    QList<int> values;
    for (int row = 0; row < list->count(); ++row)
        values << list->itemData(row).toInt();
    return values;
}

// Chooses `row` with the arrow keys, as a user does on a closed list.
void chooseRow(QComboBox* list, int row) {
    // Each key moves one row, so the rows in between are selected on the way. The loops end only
    // if the list is enabled and has the wanted row.
    while (list->currentIndex() < row)
        QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > row)
        QTest::keyClick(list, Qt::Key_Up);
}

// Without a position QTest clicks the centre of the widget.
void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

void clickSpin(OffsetSpinWidget* spin, bool up) {
    // The upper part steps up and the lower part down. For a spin 17 pixels high the clicks land
    // at y = 2 and y = 14.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, up ? 2 : spin->height() - 3));
}
} // namespace

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls around
// each one. The environment lives as long as this object and so is shared by all tests, while the
// frame and the prompts are made anew.
class OscilloscopePanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<FrameFixture> app_;
    // Answers queued here take the place of the colour dialogs a user would see.
    std::unique_ptr<ScopedScriptedPrompts> prompts_;

    // Looked up on every call, because the view goes away with the frame after each test. The cast
    // to a reference throws if the panel is of another type.
    OscilloscopePanel& panel() const {
        return dynamic_cast<OscilloscopePanel&>(*app_->view().panel(PanelKind::Oscilloscope));
    }
    const OscilloscopePanel::TraceRow& row(int trace) const { return panel().row(trace); }
    // The controls of a trace row that only a checked enable box opens.
    std::array<QWidget*, 4> rowEditors(int trace) const {
        // The enable box is left out because it must stay usable in an unchecked row, and the two
        // text fields because they are read-only.
        const auto& r = row(trace);
        return {r.activeButton, r.swatch, r.sourceList, r.offsetSpin};
    }
    // Gives the state itself, not a copy, so a test can plant values for the panel to load and
    // read back what the panel has stored.
    ScopeState& scope(int device) { return app_->record(device).scope; }
    void show(int device) { app_->selectNode(device, kOscilloscopeNode); }
    // A link that answers, with a current measurement limit of 400 A read
    // from the relay.
    void markConnected(int device) {
        // Stored as a reply, not with setParameterValue, so that the limit counts as read from the
        // relay: hundreds 4 and ones 0 make 400.
        storeParameterReply(app_->record(device), 0x30, 4);
        storeParameterReply(app_->record(device), 0x31, 0);
    }

private slots:
    void init() {
        // The prompts are set up before the frame and released after it in cleanup(), so the frame
        // does not outlive its scripted answers.
        prompts_ = std::make_unique<ScopedScriptedPrompts>();
        app_ = std::make_unique<FrameFixture>();
    }
    void cleanup() {
        app_.reset();
        prompts_.reset();
    }

    void controlsAtTheirRectanglesInCreationOrder() {
        const std::vector<Rect> rects = expectedRectangles();
        std::vector<int> created;
        // Qt keeps direct children in the order they were added, which makes this list the
        // creation order.
        for (QWidget* child : app_->view().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const int id = CZELTConfigurationView::controlIdOf(child);
            // The view holds the controls of its other panels as well; these id ranges pick out
            // the oscilloscope's.
            if ((id >= 559 && id <= 560) || (id >= 600 && id <= 800)) {
                created.push_back(id);
                // No oscilloscope node has been selected yet, so the controls exist but are
                // hidden.
                QVERIFY2(child->isHidden(), qPrintable(QString::number(id)));
            }
        }
        std::vector<int> expectedOrder;
        for (const Rect& rect : rects)
            expectedOrder.push_back(rect.id);
        QCOMPARE(created, expectedOrder);

        show(0);
        for (const Rect& rect : rects) {
            QWidget* control = app_->view().findControl(rect.id);
            QVERIFY2(control && control->isVisible(), qPrintable(QString::number(rect.id)));
            const QRect geometry = control->geometry();
            QCOMPARE(geometry.topLeft(), QPoint(rect.left, rect.top));
            if (auto* list = qobject_cast<QComboBox*>(control)) {
                // Closed, one row high; the dropped rows fit in the rectangle.
                QCOMPARE(geometry.size(), QSize(rect.right - rect.left, 19));
                QVERIFY(list->maxVisibleItems() >= 1);
                // Leaves 19 pixels for each dropped row. The grid step list is 205 high, so it may
                // show at most 10 of its 11 rows and scrolls for the last.
                QVERIFY(19 * (list->maxVisibleItems() + 1) <= rect.bottom - rect.top + 19);
            } else if (rect.id == ControlId::PlotScrollBar) {
                // The bar starts 3 pixels from the left and is 7 narrower than the view.
                QCOMPARE(geometry.size(), QSize(app_->view().width() - 7, 20));
            } else {
                QCOMPARE(geometry.size(), QSize(rect.right - rect.left, rect.bottom - rect.top));
            }
        }

        // The scroll bar follows the view's width; the rest stays put.
        app_->view().resize(900, app_->view().height());
        // Waits, since the new layout need not be in place as soon as resize() returns; 900 - 7 =
        // 893.
        QTRY_COMPARE(panel().scrollBar()->width(), 893);
        QCOMPARE(panel().startButton()->geometry(), QRect(600, 460, 100, 20));

        // Another panel's node must hide every one of these controls again.
        app_->selectNode(0, 1);
        for (const Rect& rect : rects)
            QVERIFY2(app_->view().findControl(rect.id)->isHidden(), qPrintable(QString::number(rect.id)));
    }

    // No node is selected here, so these are the values the constructor leaves before any device
    // is loaded.
    void listsScrollBarAndFieldsAfterConstruction() {
        OscilloscopePanel& scopePanel = panel();
        QCOMPARE(rowTexts(scopePanel.gridStepList()),
                 QStringList({"1 сек", "2 сек", "5 сек", "10 сек", "30 сек", "1 мин", "2 мин", "5 мин", "10 мин",
                              "30 мин", "1 час"}));
        QCOMPARE(rowValues(scopePanel.gridStepList()), QList<int>({1, 2, 5, 10, 30, 60, 120, 300, 600, 1800, 3600}));
        QCOMPARE(rowTexts(scopePanel.recordLengthList()),
                 QStringList({"10 мин", "30 мин", "1 час", "10 часов", "24 часа"}));
        QCOMPARE(rowValues(scopePanel.recordLengthList()), QList<int>({10, 30, 60, 600, 1440}));
        QCOMPARE(rowTexts(scopePanel.scanRateList()), QStringList({"10 Гц", "2 Гц", "1 Гц", "1/2 Гц", "1/5 Гц"}));
        // These are divisors of the ten ticks a second: 20 samples every two seconds, which the
        // list shows as 1/2 Гц.
        QCOMPARE(rowValues(scopePanel.scanRateList()), QList<int>({1, 5, 10, 20, 50}));
        for (QComboBox* list : {scopePanel.gridStepList(), scopePanel.recordLengthList(), scopePanel.scanRateList()})
            QCOMPARE(list->currentIndex(), 0);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(rowTexts(row(k).sourceList),
                     QStringList({"Ток фазы A", "Ток фазы B", "Ток фазы C", "Средний ток", "Аналог. выход",
                                  "Пуск вперед", "Пуск назад", "Авария", "Ошибка"}));
            QVERIFY(row(k).offsetField->isReadOnly());
            QVERIFY(row(k).scaleField->isReadOnly());
            QCOMPARE(row(k).offsetField->text(), QStringLiteral("0"));
        }
        const QScrollBar* bar = scopePanel.scrollBar();
        QCOMPARE(bar->minimum(), 0);
        // Range and position of the bare bar. Once a device is shown, the maximum becomes its
        // sample count.
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->value(), 300);
        // With a page step of 0 a click between thumb and arrow moves nothing, which the scroll
        // bar test relies on.
        QCOMPARE(bar->pageStep(), 0);
        // Start needs a link and Stop a running recording; at this point there is neither.
        QVERIFY(!scopePanel.startButton()->isEnabled());
        QVERIFY(!scopePanel.stopButton()->isEnabled());
    }

    void enableBoxGovernsItsRow() {
        show(0);
        // Unchecked rows: only the enable box can be used.
        QVERIFY(row(1).enableBox->isEnabled());
        for (QWidget* control : rowEditors(1))
            QVERIFY(!control->isEnabled());

        click(row(1).enableBox);
        QVERIFY(row(1).enableBox->isChecked());
        for (QWidget* control : rowEditors(1))
            QVERIFY(control->isEnabled());
        click(row(1).activeButton);
        QVERIFY(row(1).activeButton->isChecked());
        // Clicks reach the device's state at once, with no need to leave the panel first.
        QVERIFY(scope(0).traces[1].enabled);
        QVERIFY(scope(0).traces[1].active);

        // The active buttons are one group: checking another moves the mark.
        click(row(2).enableBox);
        click(row(2).activeButton);
        QVERIFY(row(2).activeButton->isChecked());
        QVERIFY(!row(1).activeButton->isChecked());
        // Row 1 takes the mark back so that the next step switches off the active trace, not an
        // idle one.
        click(row(1).activeButton);

        click(row(1).enableBox);
        QVERIFY(!row(1).enableBox->isChecked());
        // An exclusive group in Qt does not normally let its last mark be removed, so this state
        // needs handling of its own: no button is marked and no other row takes over.
        QVERIFY(!row(1).activeButton->isChecked());
        for (QWidget* control : rowEditors(1))
            QVERIFY(!control->isEnabled());
        QVERIFY(!scope(0).traces[1].enabled);
        QVERIFY(!scope(0).traces[1].active);
        // Closing one row must leave the other enabled rows alone.
        QVERIFY(row(2).enableBox->isChecked());
    }

    void offsetSpinStepsWithinItsRange() {
        show(0);
        click(row(0).enableBox);
        OffsetSpinWidget* spin = row(0).offsetSpin;
        QCOMPARE(spin->minimum(), -10);
        QCOMPARE(spin->maximum(), 10);
        // Two clicks more than the range allows: steps 11 and 12 must stay at 10 and not wrap
        // round to -10.
        for (int step = 1; step <= 12; ++step) {
            clickSpin(spin, true);
            const int expected = std::min(step, 10);
            QCOMPARE(row(0).offsetField->text(), QString::number(expected));
            QCOMPARE(int(scope(0).traces[0].offsetPosition()), expected); // stored at once
        }
        // Twenty steps lead from 10 to -10, and the last two must stay there.
        for (int step = 1; step <= 22; ++step) {
            clickSpin(spin, false);
            QCOMPARE(int(scope(0).traces[0].offsetPosition()), std::max(10 - step, -10));
        }
        QCOMPARE(row(0).offsetField->text(), QStringLiteral("-10"));
        // -10 is kept as 0xFFF6 with the upper bits clear; offsetPosition() gives it back with its
        // sign.
        QCOMPARE(scope(0).traces[0].offset & ~0xFFFF, 0); // the position in the low 16 bits

        // The arrow keys step it from its field.
        QTest::keyClick(row(0).offsetField, Qt::Key_Up);
        // The field is read-only, so the keys move the position instead of editing text: two steps
        // up from -10 give -8.
        QTest::keyClick(row(0).offsetField, Qt::Key_Up);
        QCOMPARE(int(scope(0).traces[0].offsetPosition()), -8);
        QTest::keyClick(row(0).offsetField, Qt::Key_Down);
        QCOMPARE(int(scope(0).traces[0].offsetPosition()), -9);

        // A disabled trace's spin does not move.
        clickSpin(row(3).offsetSpin, true);
        QCOMPARE(row(3).offsetField->text(), QStringLiteral("0"));
        QCOMPARE(int(scope(0).traces[3].offsetPosition()), 0);
    }

    // Each device's settings come back into all rows and lists, and loading
    // one device's settings does not write into its state half-way through.
    void eachDeviceShowsItsOwnSettings() {
        // Every setting differs between the two devices, so a widget left over from the other one
        // is noticed.
        for (int device : {1, 2}) {
            ScopeState& state = scope(device);
            state.gridStepIndex = static_cast<std::uint8_t>(device == 1 ? 3 : 7);
            state.recordLengthIndex = static_cast<std::uint8_t>(device == 1 ? 1 : 4);
            state.scanRateIndex = static_cast<std::uint8_t>(device == 1 ? 2 : 3);
            for (int k = 0; k < 4; ++k) {
                ScopeTrace& trace = state.traces[static_cast<std::size_t>(k)];
                // Device 1 gets traces 1 and 3, device 2 gets traces 0 and 2.
                trace.enabled = (k + device) % 2 == 0;
                // Leaves exactly one active trace per device, trace 3 for device 1 and trace 2 for
                // device 2, as the button group allows only one mark.
                trace.active = trace.enabled && k >= 2;
                // The remainder keeps the number within the nine sources: device 1 gets 3 to 6,
                // device 2 gets 6, 7, 8 and 0.
                trace.source = (k + 3 * device) % 9;
                // Device 1 runs from -5 to -2, stored as 16-bit patterns (-5 is 65531), and device
                // 2 from 7 down to 4.
                trace.offset = static_cast<std::uint16_t>(device == 1 ? k - 5 : 7 - k);
                trace.colour = 0x100000u * static_cast<std::uint32_t>(device) + static_cast<std::uint32_t>(k);
            }
        }
        // Loading device 1 and then device 2 over it changes nearly every widget. The signals of
        // those changes must not write one device's values into the other's state.
        show(1);
        show(2);
        // Device 2 is already on screen, so it is checked first; device 1 follows after a real
        // switch back.
        for (int device : {2, 1}) {
            if (device == 1)
                show(1);
            const ScopeState& state = scope(device);
            QCOMPARE(panel().gridStepList()->currentIndex(), device == 1 ? 3 : 7);
            QCOMPARE(panel().recordLengthList()->currentIndex(), device == 1 ? 1 : 4);
            QCOMPARE(panel().scanRateList()->currentIndex(), device == 1 ? 2 : 3);
            for (int k = 0; k < 4; ++k) {
                const ScopeTrace& trace = state.traces[static_cast<std::size_t>(k)];
                const int offset = device == 1 ? k - 5 : 7 - k;
                QCOMPARE(row(k).enableBox->isChecked(), (k + device) % 2 == 0);
                QCOMPARE(row(k).activeButton->isChecked(), (k + device) % 2 == 0 && k >= 2);
                QCOMPARE(row(k).sourceList->currentIndex(), (k + 3 * device) % 9);
                QCOMPARE(row(k).offsetField->text(), QString::number(offset));
                // The state is compared as well as the widget. A write-back during loading could
                // leave the two equal to each other but both wrong.
                QCOMPARE(int(trace.offsetPosition()), offset);
                QCOMPARE(trace.source, (k + 3 * device) % 9);
                QCOMPARE(panel().traceColour(k), 0x100000u * static_cast<std::uint32_t>(device) + std::uint32_t(k));
            }
        }
    }

    void coloursPersistInTheProfile() {
        app_.reset();
        // A bare view with its own profile replaces the frame, so the test can read the stored
        // keys and later rebuild the view from them.
        SettingsProfile profile;
        auto fixture = std::make_unique<ViewFixture>(profile, QSize(725, 760));
        auto* scopePanel = fixture->panel<OscilloscopePanel>(PanelKind::Oscilloscope);
        QCOMPARE(scopePanel->axesColour(), 0x000000u);
        QCOMPARE(scopePanel->backColour(), 0xFFFFE6u);
        QCOMPARE(scopePanel->gridColour(), 0x007F00u);

        fixture->select(0, PanelKind::Oscilloscope);
        prompts_->queueColour(std::nullopt); // cancelled: nothing changes
        click(fixture->view.findControl(ControlId::BackSwatch));
        QCOMPARE(scopePanel->backColour(), 0xFFFFE6u);
        // The fallback -1 comes back, so cancelling has written no key at all, not even the
        // default colour.
        QCOMPARE(profile.getInt(kProfileSection, kBackColourKey, -1), -1);

        // The answer has to be queued before the click that opens the prompt.
        prompts_->queueColour(0x123456u);
        click(fixture->view.findControl(ControlId::BackSwatch));
        prompts_->queueColour(0x00FF00u);
        click(fixture->view.findControl(ControlId::GridSwatch));
        prompts_->queueColour(0x0000FFu);
        click(fixture->view.findControl(ControlId::AxesSwatch));
        QCOMPARE(scopePanel->backColour(), 0x123456u);
        QCOMPARE(profile.getInt(kProfileSection, kBackColourKey, -1), 0x123456);
        QCOMPARE(profile.getInt(kProfileSection, kGridColourKey, -1), 0x00FF00);
        QCOMPARE(profile.getInt(kProfileSection, kAxesColourKey, -1), 0x0000FF);

        // A trace colour goes to the device's trace, not to the profile.
        click(scopePanel->row(2).enableBox);
        prompts_->queueColour(0x445566u);
        // This swatch reacts only because the row's enable box was checked just above.
        click(scopePanel->row(2).swatch);
        QCOMPARE(scopePanel->traceColour(2), 0x445566u);
        QCOMPARE(fixture->document.devices[0].scope.traces[2].colour, 0x445566u);

        // After a restart the new panel takes the chosen colours.
        fixture.reset();
        // A second profile object shares no memory with the first, so the colours below can come
        // only from what was stored.
        SettingsProfile restarted;
        ViewFixture again(restarted, QSize(725, 760));
        auto* next = again.panel<OscilloscopePanel>(PanelKind::Oscilloscope);
        QCOMPARE(next->backColour(), 0x123456u);
        QCOMPARE(next->gridColour(), 0x00FF00u);
        QCOMPARE(next->axesColour(), 0x0000FFu);
        // The settings used for drawing must carry the loaded colour too, not just the swatch.
        QCOMPARE(next->settings().backColour, 0x123456u);
    }

    void startAndStopNeedALink() {
        show(0);
        QVERIFY(!panel().startButton()->isEnabled());
        QVERIFY(!panel().stopButton()->isEnabled());

        // Choosing a scan rate or grid step while idle starts nothing.
        markConnected(1);
        show(1);
        QVERIFY(panel().startButton()->isEnabled());
        QVERIFY(!panel().stopButton()->isEnabled());
        chooseRow(panel().scanRateList(), 2);
        chooseRow(panel().gridStepList(), 4);
        // About three ticks, enough for a recording started by mistake to show in elapsedTicks.
        QTest::qWait(300);
        QVERIFY(!scope(1).recording);
        QCOMPARE(scope(1).elapsedTicks, 0);
        QVERIFY(panel().startButton()->isEnabled());
        QVERIFY(panel().scanRateList()->isEnabled());
        // Row 2 of the scan rates has divisor 10, and row 4 of the grid steps is 30 seconds.
        QCOMPARE(panel().settings().scanDivisor, 10u);
        QCOMPARE(panel().settings().gridStepSeconds, 30);
        show(2);
        // Read after switching to device 2, so the rows must have been kept in device 1's own
        // state.
        QCOMPARE(int(scope(1).scanRateIndex), 2);
        QCOMPARE(int(scope(1).gridStepIndex), 4);
    }

    void scaleFieldsOfAConnectedDevice() {
        struct Case {
            int source;
            const char* text;
        };
        // Text is the number, a space and the unit, so sources without a unit end in a space.
        // 10000 with two decimals gives 100.00.
        const Case cases[] = {{0, "400 A"}, {3, "400 A"}, {4, "100.00 %"}, {5, "5 "}, {8, "5 "}};
        // Not connected: the scale fields keep the text stored with the trace.
        scope(0).traces[0].fullScale = 1234;
        scope(0).traces[0].decimals = 1;
        scope(0).traces[0].units = std::string(1, 'A'); // not a literal: GCC 12 warns falsely on that assignment
        show(0);
        click(row(0).enableBox);
        // 1234 with one decimal is shown as 123.4.
        QCOMPARE(row(0).scaleField->text(), QStringLiteral("123.4 A"));
        chooseRow(row(0).sourceList, 5);
        // Without a link a new source does not touch the stored scale, even though this one needs
        // no current limit.
        QCOMPARE(row(0).scaleField->text(), QStringLiteral("123.4 A"));

        // Connected, with the limit only loaded from a file: the relay has not
        // given it, so a current has no scale yet; the other sources have.
        app_->record(0).setLinkState(1);
        // Parameters are stored by row, so the parameter number goes through numberToRow first.
        // This call fills in the value without marking it as read from the relay.
        app_->record(0).setParameterValue(numberToRow[0x30], 4);
        app_->record(0).setParameterValue(numberToRow[0x31], 0);
        // Leaving the device and returning makes the panel load it again with the new link state.
        show(1);
        show(0);
        for (int source : {0, 3}) {
            chooseRow(row(0).sourceList, source);
            QCOMPARE(row(0).scaleField->text(), QStringLiteral("не считан"));
            QVERIFY(!scope(0).traces[0].scaleKnown);
        }
        // The percentage does not depend on the current limit, so its scale is known at once.
        chooseRow(row(0).sourceList, 4);
        QCOMPARE(row(0).scaleField->text(), QStringLiteral("100.00 %"));
        QVERIFY(scope(0).traces[0].scaleKnown);

        markConnected(0);
        show(1);
        show(0);
        for (const Case& test : cases) {
            chooseRow(row(0).sourceList, test.source);
            QCOMPARE(row(0).scaleField->text(), QString::fromUtf8(test.text));
        }
        // What the last case, source 8, left behind: the scale is stored in the trace as well as
        // shown.
        QCOMPARE(scope(0).traces[0].fullScale, 5);
        QCOMPARE(scope(0).traces[0].units, std::string());
        QCOMPARE(row(1).scaleField->text(), QStringLiteral("400 A")); // source 0 of a disabled row
    }

    void scrollBarMovesTheCurrentDevicesFirstSample() {
        ScopeTrace& trace = scope(4).traces[1];
        trace.enabled = true;
        for (int k = 0; k < 100; ++k)
            trace.push(static_cast<std::int16_t>(k));
        show(4);
        QScrollBar* bar = panel().scrollBar();
        // Showing the device replaces the constructor's range of 0 to 1000.
        QCOMPARE(bar->maximum(), 100); // the enabled trace's sample count
        QCOMPARE(bar->value(), 0);

        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2)); // right arrow
        QCOMPARE(bar->value(), 1);
        QCOMPARE(scope(4).firstShownSample, 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() / 2)); // left arrow
        QCOMPARE(scope(4).firstShownSample, 0);
        // A request that leaves the position still brings the plot back to
        // it, e.g. after the plot advanced by itself.
        scope(4).firstShownSample = 7;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() / 2)); // left arrow at the end
        QCOMPARE(bar->value(), 0);
        QCOMPARE(scope(4).firstShownSample, 0);
        // Three quarters along lies in the trough, right of the thumb. The page step is 0, so the
        // value must not move.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2)); // page
        QTest::qWait(50);
        QCOMPARE(bar->value(), 0);

        // Pressing, moving and releasing the slider by code imitates a drag without depending on
        // where the style draws the thumb.
        bar->setSliderDown(true); // a drag of the thumb
        bar->setSliderPosition(42);
        bar->setSliderDown(false);
        QCOMPARE(scope(4).firstShownSample, 42);
        // The bar is shared by all devices, so a drag must reach only the one on screen.
        QCOMPARE(scope(5).firstShownSample, 0);

        // Leaving and coming back keeps the position.
        app_->selectNode(4, 1);
        show(4);
        QCOMPARE(bar->value(), 42);
        QCOMPARE(scope(4).firstShownSample, 42);
    }

    // A stopped recording longer than the plot stays where the scroll bar
    // is, whatever repaints it: entering the panel, the ticks, an expose
    // inside the plot (a menu closing over it), a colour change, leaving and
    // coming back. The picture stays the same too.
    void aStoppedRecordingStaysWhereTheScrollBarIs() {
        ScopeTrace& trace = scope(2).traces[0];
        trace.enabled = true;
        trace.active = true;
        // A square wave with a period of 20 samples, ten at 5000 and ten at -5000. Its edges make
        // a shift of the plot show up in the picture.
        for (int k = 0; k < 1000; ++k)
            trace.push(static_cast<std::int16_t>(k % 20 < 10 ? 5000 : -5000));
        app_->selectNode(2, 0); // the connection panel, with controls to hide
        QTest::qWait(250);
        show(2);
        // The plot is drawn on a later tick, so the reference picture is taken only when nothing
        // is left to draw.
        QTRY_VERIFY_WITH_TIMEOUT(!panel().redrawPending(), 5000);
        QScrollBar* bar = panel().scrollBar();
        // The first shown sample and the bar's value are two copies of one position; drawing must
        // not move either away from the other.
        const auto agree = [&] { return scope(2).firstShownSample == bar->value(); };
        QVERIFY(agree());
        // copy() detaches the picture from the surface, which the later repaints draw on.
        const QImage picture = panel().plot().surface().copy();

        app_->view().update(QRect(300, 100, 60, 40));
        QTest::qWait(250); // the paint and two ticks
        QVERIFY(agree());
        QCOMPARE(panel().plot().surface(), picture);

        panel().setGridColour(0x00007F);
        QTest::qWait(250);
        QVERIFY(agree());
        // Restoring the colour must also restore the picture pixel for pixel, so the redraws in
        // between have not moved the plot.
        panel().setGridColour(kDefaultGridColour);
        QTest::qWait(250);
        QCOMPARE(panel().plot().surface(), picture);

        // A position in the middle, since one at the start would also pass if coming back simply
        // reset it.
        bar->setSliderDown(true);
        bar->setSliderPosition(500);
        bar->setSliderDown(false);
        app_->selectNode(2, 0);
        show(2);
        QTest::qWait(250);
        QCOMPARE(bar->value(), 500);
        QVERIFY(agree());
    }

    void recordingFromASimulatedRelay() {
        SimOptions options;
        options.address = 1;
        SimulatedRelay relay(options);
        QVERIFY(relay.startPty());
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay.ptyPath()));
        relay.setAnalogValue(3, 16384); // phase A at half scale
        app_->connectDevice(0, 1);
        QCOMPARE(int(app_->record(0).linkState()), 1);
        // The link is up before the first analog values have been polled. Starting too early could
        // record a 0 as the first sample, where 5000 is expected below.
        QTRY_COMPARE_WITH_TIMEOUT(int(app_->record(0).values().analogValues[3]), 16384, kTimeoutMs);

        show(0);
        click(row(0).enableBox);
        click(row(0).activeButton);
        QVERIFY(panel().startButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!panel().redrawPending(), kTimeoutMs); // drawn on the next tick
        click(panel().startButton());
        QVERIFY(scope(0).recording);
        QVERIFY(!panel().startButton()->isEnabled());
        QVERIFY(panel().stopButton()->isEnabled());
        // While recording, whatever would change the traces, the timing or the position is locked.
        for (QWidget* control :
             {static_cast<QWidget*>(panel().gridStepList()), static_cast<QWidget*>(panel().recordLengthList()),
              static_cast<QWidget*>(panel().scanRateList()), static_cast<QWidget*>(panel().scrollBar()),
              static_cast<QWidget*>(row(0).enableBox), static_cast<QWidget*>(row(0).sourceList),
              static_cast<QWidget*>(row(0).offsetSpin)})
            QVERIFY(!control->isEnabled());
        // The active button is the exception and stays open during a recording.
        QVERIFY(row(0).activeButton->isEnabled());

        // At ten samples a second this takes about half a second; the position 3 set below needs
        // more than three samples.
        QTRY_VERIFY_WITH_TIMEOUT(scope(0).traces[0].buffer.size() >= 5, kTimeoutMs);
        // Half scale, 16384, becomes 5000, so the relay's word has come through unchanged to the
        // buffer.
        QCOMPARE(scope(0).traces[0].buffer.at(0), std::int16_t(5000));
        QCOMPARE(scope(0).traces[1].buffer.size(), 0);

        // Clicking the active button mid-recording keeps the plot where it is.
        scope(0).firstShownSample = 3;
        click(row(0).activeButton);
        QCOMPARE(scope(0).firstShownSample, 3);

        click(panel().stopButton());
        QVERIFY(!scope(0).recording);
        const int count = scope(0).traces[0].buffer.size();
        // Some three ticks, each of which would add a sample if the recording were still running.
        QTest::qWait(300);
        QCOMPARE(scope(0).traces[0].buffer.size(), count);
        QVERIFY(panel().startButton()->isEnabled());
        QVERIFY(!panel().stopButton()->isEnabled());
        for (QWidget* control :
             {static_cast<QWidget*>(panel().gridStepList()), static_cast<QWidget*>(panel().scanRateList()),
              static_cast<QWidget*>(panel().scrollBar()), static_cast<QWidget*>(row(0).enableBox),
              static_cast<QWidget*>(row(0).sourceList), static_cast<QWidget*>(row(0).offsetSpin)})
            QVERIFY(control->isEnabled());
        QCOMPARE(panel().scrollBar()->maximum(), count);
        // The position set in the state during the recording passes to the bar once it is usable
        // again.
        QCOMPARE(panel().scrollBar()->value(), 3);
        PanelTestEnvironment::unlinkPort(1);
    }

    void recordingStopsAtItsLimit() {
        markConnected(6);
        show(6);
        click(row(3).enableBox);
        click(panel().startButton());
        QVERIFY(scope(6).recording);
        // Leaves three ticks of the 6000. The exact count of three samples below relies on no tick
        // coming between the start and this line.
        scope(6).elapsedTicks = kTicksPerMinute * 10 - 3; // "10 мин" is nearly over
        QTRY_VERIFY_WITH_TIMEOUT(!scope(6).recording, kTimeoutMs);
        QCOMPARE(scope(6).elapsedTicks, kTicksPerMinute * 10);
        QCOMPARE(scope(6).traces[3].buffer.size(), 3);
        QVERIFY(panel().startButton()->isEnabled());
        QVERIFY(!panel().stopButton()->isEnabled());
        QVERIFY(panel().recordLengthList()->isEnabled());
        QVERIFY(row(3).sourceList->isEnabled());
        // The bar takes its new range from the stop at the limit, just as after a click on Stop.
        QCOMPARE(panel().scrollBar()->maximum(), 3);

        // Reached while another panel shows: the controls are usable on return.
        click(panel().startButton());
        // A new start has set the clock back to 0, so it is moved forward again.
        scope(6).elapsedTicks = kTicksPerMinute * 10 - 3;
        app_->selectNode(6, 1);
        // The tick runs whichever panel is on screen, so the recording ends in the background.
        QTRY_VERIFY_WITH_TIMEOUT(!scope(6).recording, kTimeoutMs);
        show(6);
        QVERIFY(panel().startButton()->isEnabled());
        QVERIFY(panel().scanRateList()->isEnabled());
        QVERIFY(panel().scrollBar()->isEnabled());
    }
};

// Makes the application object and runs the tests. The moc file is included because the Q_OBJECT
// class is defined in this source, not in a header.
QTEST_MAIN(OscilloscopePanelTest)
#include "OscilloscopePanelTest.moc"
