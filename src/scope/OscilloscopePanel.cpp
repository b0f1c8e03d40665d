/*
 * Runs the oscilloscope page for one device at a time: trace rows, shared lists, colours, scroll
 * bar and plot. Activate copies the device's ScopeState into the controls with loadSettings; after
 * a user's change refreshControls adjusts what may be edited, writes the controls back with
 * storeSettings and redraws from the record. setRecording starts and stops a recording and sets
 * the controls to match. sampleTicks is driven by the view and feeds the recordings of the
 * devices, also while another panel shows. redrawPending_ ties these paths together: it asks the
 * next tick for a drawing even when nothing is being recorded.
 */
#include "scope/OscilloscopePanel.h"

#include "model/CZELTConfigurationDoc.h"
#include "model/ValueFormat.h"
#include "platform/Profile.h"
#include "platform/UserPrompts.h"
#include "scope/ColourSwatchWidget.h"
#include "scope/OffsetSpinWidget.h"
#include "scope/ScopeAcquisition.h"
#include "scope/SignalSource.h"
#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace {
// A drop-down list's rectangle includes its dropped list; the closed list is
// one row high and the dropped list shows as many rows as fit below.
constexpr int kListRowHeight = 19;
constexpr int kScrollBarLeft = 3;
constexpr int kScrollBarTop = 390;
constexpr int kScrollBarHeight = 20;
constexpr int kScrollBarInitialMaximum = 1000;
constexpr int kScrollBarInitialPosition = 300;
// kRowTop + kRowPitch x trace puts the four rows at 460, 485, 510 and 535.
constexpr int kRowTop = 460;
constexpr int kRowPitch = 25;

// The value becomes the item's user data, which listValue reads back. The record stores the row's
// index instead, so inserting or reordering rows changes what stored settings mean.
struct ListRow {
    const char* text;
    int value;
};
constexpr ListRow kGridSteps[] = {{"1 сек", 1},    {"2 сек", 2},     {"5 сек", 5},   {"10 сек", 10},
                                  {"30 сек", 30},  {"1 мин", 60},    {"2 мин", 120}, {"5 мин", 300},
                                  {"10 мин", 600}, {"30 мин", 1800}, {"1 час", 3600}};
// Values are minutes; sampleTicks multiplies them by kTicksPerMinute.
constexpr ListRow kRecordLengths[] = {
    {"10 мин", 10}, {"30 мин", 30}, {"1 час", 60}, {"10 часов", 600}, {"24 часа", 1440}};
// Values are ticks of 100 ms between two samples, the reciprocal of the rate: 1/5 Hz is one sample
// in 5 s, so 50.
constexpr ListRow kScanRates[] = {{"10 Гц", 1}, {"2 Гц", 5}, {"1 Гц", 10}, {"1/2 Гц", 20}, {"1/5 Гц", 50}};

template <std::size_t N>
void fillList(QComboBox* list, const ListRow (&rows)[N]) {
    for (const ListRow& row : rows)
        list->addItem(QString::fromUtf8(row.text), row.value);
    list->setCurrentIndex(0);
}

QString scaleText(std::int32_t fullScale, std::int32_t decimals, const std::string& units) {
    return QString::fromStdString(formatScaled(fullScale, static_cast<std::uint8_t>(decimals & 0xFF)) + units);
}
} // namespace

// Builds one set of controls for all devices and hides it until Activate. The acquisition signal
// is connected here and not on activation, so that recordings go on whichever panel shows.
OscilloscopePanel::OscilloscopePanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), labelFont_(makePanelFont(14, 400)), plot_(owner) {
    activeGroup_ = new QButtonGroup(&owner);
    activeGroup_->setExclusive(true);
    for (int trace = 0; trace < kScopeTraceCount; ++trace)
        createTraceRow(trace);
    createSharedControls();
    for (QWidget* control : controls_)
        control->hide();
    connect(&owner, &CZELTConfigurationView::acquisitionDue, this, &OscilloscopePanel::sampleTicks);
    const Profile& profile = owner.profile();
    // The profile holds ints; the cast back restores the bits that writeColour stored. These three
    // colours belong to the panel, not to a device.
    axesColour_ = static_cast<std::uint32_t>(profile.getInt(kProfileSection, kAxesColourKey, kDefaultAxesColour));
    backColour_ = static_cast<std::uint32_t>(profile.getInt(kProfileSection, kBackColourKey, kDefaultBackColour));
    gridColour_ = static_cast<std::uint32_t>(profile.getInt(kProfileSection, kGridColourKey, kDefaultGridColour));
}

// The widgets are children of the view, but the panel deletes them itself; Qt takes a deleted
// child off its parent's list, so none is deleted twice.
OscilloscopePanel::~OscilloscopePanel() {
    delete activeGroup_;
    // Reverse order: each up-down control goes before the field it watches.
    for (auto control = controls_.rbegin(); control != controls_.rend(); ++control)
        delete *control;
}

// Right and bottom are exclusive: 60 to 80 is 20 wide. Controls must come through here, because
// showing, hiding and deletion walk controls_.
void OscilloscopePanel::place(QWidget* control, int id, int left, int top, int right, int bottom) {
    control->setGeometry(left, top, right - left, bottom - top);
    owner().addControl(control, id);
    controls_.push_back(control);
}

void OscilloscopePanel::createTraceRow(int trace) {
    using namespace ControlId;
    TraceRow& row = rows_[static_cast<std::size_t>(trace)];
    const int y = kRowTop + kRowPitch * trace;

    row.enableBox = new QCheckBox(&owner());
    place(row.enableBox, FirstTraceEnable + trace, 60, y, 80, y + 20);

    row.activeButton = new QRadioButton(&owner());
    row.activeButton->setAutoExclusive(false); // the group makes the four exclusive
    activeGroup_->addButton(row.activeButton, trace);
    place(row.activeButton, FirstTraceActive + trace, 100, y, 120, y + 20);

    row.swatch = createSwatch(FirstTraceColour + trace, 140, y);

    row.sourceList = createList(FirstTraceSource + trace, 180, y, 360, y + 120);
    // The source number is also the item's index, which is what storeSettings keeps in the record.
    for (std::uint8_t source = 0; source < signalSourceCount(); ++source)
        row.sourceList->addItem(QString::fromStdString(signalSourceName(source)), source);

    row.offsetField = createField(FirstTraceOffset + trace, 380, y, 450, y + 17);
    // Called once the five widgets it connects exist; the up-down control has no connection here
    // and reports through the text of its field.
    connectTraceRow(trace);
    row.offsetSpin = new OffsetSpinWidget(*row.offsetField, kOffsetMinimum, kOffsetMaximum, &owner());
    place(row.offsetSpin, FirstTraceSpin + trace, 450, y, 460, y + 17);

    row.scaleField = createField(FirstTraceScale + trace, 480, y, 580, y + 17);
}

void OscilloscopePanel::createSharedControls() {
    using namespace ControlId;
    startButton_ = createButton(StartButton, 460, "Старт");
    stopButton_ = createButton(StopButton, 485, "Стоп");
    axesSwatch_ = createSwatch(AxesSwatch, 20, 420);
    backSwatch_ = createSwatch(BackSwatch, 120, 420);
    gridSwatch_ = createSwatch(GridSwatch, 220, 420);
    gridStepList_ = createList(GridStepList, 600, 535, 700, 740);
    fillList(gridStepList_, kGridSteps);
    recordLengthList_ = createList(RecordLengthList, 320, 420, 400, 737);
    fillList(recordLengthList_, kRecordLengths);
    scanRateList_ = createList(ScanRateList, 520, 420, 600, 700);
    fillList(scanRateList_, kScanRates);

    scrollBar_ = new QScrollBar(Qt::Horizontal, &owner());
    scrollBar_->setRange(0, kScrollBarInitialMaximum);
    scrollBar_->setValue(kScrollBarInitialPosition);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(0); // page requests leave the position as it is
    place(scrollBar_, PlotScrollBar, kScrollBarLeft, kScrollBarTop, 718, kScrollBarTop + kScrollBarHeight);
    connectSharedControls();
}

// clicked and activated are not emitted by setChecked or setCurrentIndex, so loadSettings can fill
// boxes and lists without entering these handlers. textChanged also fires when the program changes
// the text, which is why OnOffsetChanged checks showing() first.
void OscilloscopePanel::connectTraceRow(int trace) {
    const TraceRow& row = rows_[static_cast<std::size_t>(trace)];
    connect(row.enableBox, &QAbstractButton::clicked, this, &OscilloscopePanel::refreshControlsAndPlot);
    connect(row.activeButton, &QAbstractButton::clicked, this, &OscilloscopePanel::refreshControlsAndPlot);
    connect(row.swatch, &QAbstractButton::clicked, this, [this, trace] { chooseTraceColour(trace); });
    connect(row.sourceList, &QComboBox::activated, this, &OscilloscopePanel::OnSourceChanged);
    connect(row.offsetField, &QLineEdit::textChanged, this, &OscilloscopePanel::OnOffsetChanged);
}

void OscilloscopePanel::connectSharedControls() {
    connect(axesSwatch_, &QAbstractButton::clicked, this, [this] { chooseColour(&OscilloscopePanel::setAxesColour); });
    connect(backSwatch_, &QAbstractButton::clicked, this, [this] { chooseColour(&OscilloscopePanel::setBackColour); });
    connect(gridSwatch_, &QAbstractButton::clicked, this, [this] { chooseColour(&OscilloscopePanel::setGridColour); });
    connect(startButton_, &QPushButton::clicked, this, [this] { setRecording(true); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { setRecording(false); });
    // A new grid step or scan rate stops the recording.
    for (QComboBox* list : {gridStepList_, scanRateList_})
        connect(list, &QComboBox::activated, this, &OscilloscopePanel::OnRateChanged);
    // Every scroll request counts, also one that leaves the position (an
    // arrow at the end, a page request): the plot follows the bar again.
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, &OscilloscopePanel::OnHScroll);
}

// `apply` is the setter for the chosen colour, so one dialog path serves axes, background and
// grid; an empty answer changes nothing.
void OscilloscopePanel::chooseColour(void (OscilloscopePanel::*apply)(std::uint32_t)) {
    if (const auto colour = prompts().chooseColour(0))
        (this->*apply)(*colour);
}

void OscilloscopePanel::chooseTraceColour(int trace) {
    if (const auto colour = prompts().chooseColour(0))
        setTraceColour(static_cast<std::uint8_t>(trace), *colour);
}

void OscilloscopePanel::refreshControlsAndPlot() {
    refreshControls();
    owner().update();
}

bool OscilloscopePanel::showing() const { return owner().currentPanel() == panelIndex(PanelKind::Oscilloscope); }

void OscilloscopePanel::OnSourceChanged() { refreshControlsAndPlot(); }

void OscilloscopePanel::OnRateChanged() { setRecording(false); }

void OscilloscopePanel::OnOffsetChanged() {
    if (!showing())
        return;
    // Stores the new offset first, because the axis is drawn with the record's traces.
    refreshControls();
    drawValueAxis();
}

void OscilloscopePanel::OnHScroll() {
    // During actionTriggered the slider position has already moved while value() still holds the
    // old one: a right arrow click at 10 gives 11 here and 10 from value().
    owner().document().current().setFirstShownSample(scrollBar_->sliderPosition());
    if (showing())
        redrawPlot();
}

QComboBox* OscilloscopePanel::createList(int id, int left, int top, int right, int bottom) {
    auto* list = new QComboBox(&owner());
    list->setEditable(false);
    list->setFont(labelFont_);
    // The height passed in is that of the open list: 120 for the sources makes 120 / 19 = 6
    // visible rows, while the closed list is 19 high. A height below one row still shows one.
    list->setMaxVisibleItems(std::max(1, (bottom - top) / kListRowHeight));
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(list, id, left, top, right, top + kListRowHeight);
    return list;
}

QLineEdit* OscilloscopePanel::createField(int id, int left, int top, int right, int bottom) {
    auto* field = new QLineEdit(&owner());
    field->setReadOnly(true);
    field->setFont(labelFont_);
    place(field, id, left, top, right, bottom);
    return field;
}

QPushButton* OscilloscopePanel::createButton(int id, int top, const char* text) {
    auto* button = new QPushButton(QString::fromUtf8(text), &owner());
    button->setFont(labelFont_);
    // Disabled until Activate has looked at the link.
    button->setEnabled(false);
    place(button, id, 600, top, 700, top + 20);
    return button;
}

ColourSwatchWidget* OscilloscopePanel::createSwatch(int id, int left, int top) {
    auto* swatch = new ColourSwatchWidget(&owner());
    place(swatch, id, left, top, left + 20, top + 20);
    return swatch;
}

DeviceRecord& OscilloscopePanel::record() const { return owner().document().devices[deviceIndex]; }

bool OscilloscopePanel::connected() const { return record().linkState() == 1; }

// Gives the selected row's value, not its index; with no selection the data is invalid and toInt
// gives 0.
int OscilloscopePanel::listValue(const QComboBox* list) const { return list->currentData().toInt(); }

// The order matters: record() follows deviceIndex, so that is set first; the settings are loaded
// before the controls are shown; the two buttons come last because loadSettings does not set them.
void OscilloscopePanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    Resize(owner().width(), owner().height());
    loadSettings();
    for (QWidget* control : controls_)
        control->show();
    for (const TraceRow& row : rows_) {
        const bool enabled = row.enableBox->isChecked();
        for (QWidget* control : {static_cast<QWidget*>(row.activeButton), static_cast<QWidget*>(row.swatch),
                                 static_cast<QWidget*>(row.sourceList), static_cast<QWidget*>(row.offsetSpin)})
            control->setEnabled(enabled);
    }
    // The buttons follow the link only here and on a start or stop.
    const bool up = connected();
    const bool recording = record().scope.recording;
    startButton_->setEnabled(up && !recording);
    stopButton_->setEnabled(up && recording);
    // Asks the next tick for a picture of the new device, even if it is not recording.
    redrawPending_ = true;
}

void OscilloscopePanel::Hide() {
    // Done while deviceIndex still names the device the controls belong to; a later Activate may
    // change it.
    storeSettings();
    for (QWidget* control : controls_)
        control->hide();
}

void OscilloscopePanel::Paint(QPainter& dc) {
    // The paint draws the traces as a tick would; the tick need not again.
    if (plot_.paint(dc, owner().paintingRegion(), settings(), record().scope))
        redrawPending_ = false;
}

void OscilloscopePanel::Resize(int, int) {
    // The bar ends 4 short of the right edge: left 3 plus width - 7. A view narrower than 7 gives
    // a bar of zero width.
    scrollBar_->setGeometry(kScrollBarLeft, kScrollBarTop, std::max(0, owner().width() - 7), kScrollBarHeight);
}

// Copies the controls into the current device's record. For the three shared lists "no selection",
// -1, becomes 255 in a byte and comes back as no selection, since loadSettings finds it beyond the
// list.
void OscilloscopePanel::storeSettings() {
    DeviceRecord& device = record();
    ScopeState& scope = device.scope;
    const bool up = connected();
    const ScopeReadings readings = up ? device.values().scopeReadings() : ScopeReadings{};
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const TraceRow& row = rows_[static_cast<std::size_t>(k)];
        ScopeTrace& trace = scope.traces[static_cast<std::size_t>(k)];
        trace.enabled = row.enableBox->isChecked();
        trace.active = row.activeButton->isChecked();
        trace.colour = traceColours_[static_cast<std::size_t>(k)];
        trace.source = row.sourceList->currentIndex();
        // The position in the low 16 bits, as the up-down control reports it.
        trace.offset = static_cast<std::uint16_t>(row.offsetSpin->position());
        // Comes after the source, which decides whose scale is wanted; without a link the trace
        // keeps the last scale it was given.
        if (up)
            storeSignalScale(trace, readings);
    }
    scope.gridStepIndex = static_cast<std::uint8_t>(gridStepList_->currentIndex());
    scope.recordLengthIndex = static_cast<std::uint8_t>(recordLengthList_->currentIndex());
    scope.scanRateIndex = static_cast<std::uint8_t>(scanRateList_->currentIndex());
    // While recording the plot advances by itself and the scroll bar is out of
    // use, so its stale position must not pull the picture back.
    if (!scope.recording)
        scope.firstShownSample = scrollBar_->value();
}

// Copies the record into the controls, then lets refreshControls adapt them and store them back.
// The scroll position has to be set before that call, whose storeSettings would otherwise write
// the previous device's position into this record.
void OscilloscopePanel::loadSettings() {
    const ScopeState& scope = record().scope;
    // Loaded check marks are set as stored, even two active ones; the group
    // is exclusive again for the user's clicks.
    activeGroup_->setExclusive(false);
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const TraceRow& row = rows_[static_cast<std::size_t>(k)];
        const ScopeTrace& trace = scope.traces[static_cast<std::size_t>(k)];
        row.enableBox->setChecked(trace.enabled);
        row.activeButton->setChecked(trace.active);
        traceColours_[static_cast<std::size_t>(k)] = trace.colour;
        // An index the list does not have clears the selection; a stored -1 passes the test and
        // does the same.
        row.sourceList->setCurrentIndex(trace.source < row.sourceList->count() ? trace.source : -1);
        row.offsetSpin->setPosition(trace.offsetPosition()); // not a user's step
        // Shows the stored scale; refreshControls replaces it with the live one when the link is
        // up.
        showScaleText(k, trace.fullScale, trace.decimals, trace.units, trace.scaleKnown);
        if (trace.enabled)
            setScrollRange(trace.buffer.size());
    }
    activeGroup_->setExclusive(true);
    gridStepList_->setCurrentIndex(scope.gridStepIndex < gridStepList_->count() ? scope.gridStepIndex : -1);
    recordLengthList_->setCurrentIndex(scope.recordLengthIndex < recordLengthList_->count() ? scope.recordLengthIndex
                                                                                            : -1);
    scanRateList_->setCurrentIndex(scope.scanRateIndex < scanRateList_->count() ? scope.scanRateIndex : -1);
    setScrollPosition(scope.firstShownSample);
    refreshControls();
}

void OscilloscopePanel::showScaleText(int trace, std::int32_t fullScale, std::int32_t decimals,
                                      const std::string& units, bool known) {
    QLineEdit* field = rows_[static_cast<std::size_t>(trace)].scaleField;
    const QString text = known ? scaleText(fullScale, decimals, units) : QStringLiteral("не считан");
    if (field->text() != text)
        field->setText(text);
}

void OscilloscopePanel::setActiveChecked(int trace, bool checked) {
    QRadioButton* button = rows_[static_cast<std::size_t>(trace)].activeButton;
    if (button->isChecked() == checked)
        return;
    // An exclusive group keeps its checked button checked; step out of it.
    activeGroup_->setExclusive(false);
    button->setChecked(checked);
    activeGroup_->setExclusive(true);
}

// Set by the program, so not reported as the user's scrolling.
void OscilloscopePanel::setScrollRange(int maximum) {
    const QSignalBlocker quiet(scrollBar_);
    // An empty recording leaves the single position 0.
    scrollBar_->setRange(0, std::max(0, maximum));
}

void OscilloscopePanel::setScrollPosition(int position) {
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(position);
}

// Brings the controls into agreement with each other, then stores and redraws. A trace switched
// off loses its active mark; colour, source and offset can be edited only for a switched-on trace
// while "Стоп" is disabled. With the link up the scale shown is that of the selected source, taken
// from readings fetched once for the four rows.
void OscilloscopePanel::refreshControls() {
    const bool recording = record().scope.recording;
    const bool up = connected();
    const ScopeReadings readings = up ? record().values().scopeReadings() : ScopeReadings{};
    for (int k = 0; k < kScopeTraceCount; ++k) {
        const TraceRow& row = rows_[static_cast<std::size_t>(k)];
        row.enableBox->setEnabled(!recording);
        const bool checked = row.enableBox->isChecked();
        if (!checked)
            setActiveChecked(k, false);
        row.activeButton->setEnabled(checked);
        const bool editable = checked && !stopButton_->isEnabled();
        row.swatch->setEnabled(editable);
        row.sourceList->setEnabled(editable);
        row.offsetSpin->setEnabled(editable);
        if (up) {
            std::int32_t fullScale = 0;
            std::int32_t decimals = 0;
            std::string units;
            const std::uint8_t number = signalNumberOf(row.sourceList->currentIndex());
            readSignal(readings, number, fullScale, decimals, units);
            showScaleText(k, fullScale, decimals, units, signalScaleKnown(readings, number));
        }
    }
    // Before redrawPlot, which takes the traces from the record and not from the controls.
    storeSettings();
    redrawPlot();
}

void OscilloscopePanel::setSharedListsEnabled(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(scanRateList_), static_cast<QWidget*>(recordLengthList_),
                             static_cast<QWidget*>(gridStepList_), static_cast<QWidget*>(scrollBar_)})
        control->setEnabled(enabled);
}

// Starts or stops the current device's recording and sets the controls to match. The stop branch
// also runs when nothing is being recorded, after a new grid step or scan rate, and once
// sampleTicks has seen the recording end.
void OscilloscopePanel::setRecording(bool start) {
    ScopeState& scope = record().scope;
    startButton_->setEnabled(!start);
    stopButton_->setEnabled(start);
    setSharedListsEnabled(!start);
    // Stored before startRecording, so that the recording begins with the sources and scales the
    // controls show.
    if (start)
        storeSettings();
    for (const TraceRow& row : rows_) {
        row.enableBox->setEnabled(!start);
        row.sourceList->setEnabled(!start);
        row.offsetSpin->setEnabled(!start);
        // repaint draws at once instead of waiting for the event loop.
        row.enableBox->repaint();
        row.sourceList->repaint();
    }
    if (start) {
        startRecording(scope);
    } else {
        // The range must follow the recorded length before the position is set, because a slider
        // clamps its value: with a maximum of 300, position 900 would become 300.
        for (const ScopeTrace& trace : scope.traces)
            if (trace.enabled)
                setScrollRange(trace.buffer.size());
        // The scroll bar takes up where the plot's advance left the picture.
        setScrollPosition(scope.firstShownSample);
        scrollBar_->repaint();
        stopRecording(scope);
    }
    startButton_->repaint();
    stopButton_->repaint();
    owner().update();
    // Gives one more drawing after a stop, when sampleTicks no longer draws for a running
    // recording.
    redrawPending_ = true;
}

// One path for the three panel colours: `member` serves the coming drawings, and the profile entry
// is what the constructor reads next time.
void OscilloscopePanel::writeColour(std::uint32_t& member, const char* key, std::uint32_t colour) {
    member = colour;
    owner().profile().writeInt(kProfileSection, key, static_cast<int>(colour));
    owner().update();
}

void OscilloscopePanel::setAxesColour(std::uint32_t colour) { writeColour(axesColour_, kAxesColourKey, colour); }

void OscilloscopePanel::setBackColour(std::uint32_t colour) { writeColour(backColour_, kBackColourKey, colour); }

void OscilloscopePanel::setGridColour(std::uint32_t colour) { writeColour(gridColour_, kGridColourKey, colour); }

void OscilloscopePanel::setTraceColour(std::uint8_t trace, std::uint32_t colour) {
    if (trace >= kScopeTraceCount)
        return;
    // Changed first, because storeSettings copies traceColours_ into the record.
    traceColours_[trace] = colour;
    storeSettings();
    owner().update();
}

// Gathers from the controls what the plot needs, as values and not list indices; the traces
// themselves are passed separately in the ScopeState.
PlotSettings OscilloscopePanel::settings() const {
    PlotSettings settings;
    settings.axesColour = axesColour_;
    settings.backColour = backColour_;
    settings.gridColour = gridColour_;
    settings.traceColours = traceColours_;
    for (int k = 0; k < kScopeTraceCount; ++k)
        settings.activeChecked[static_cast<std::size_t>(k)] =
            rows_[static_cast<std::size_t>(k)].activeButton->isChecked();
    settings.gridStepSeconds = listValue(gridStepList_);
    settings.scanDivisor = static_cast<unsigned>(listValue(scanRateList_));
    return settings;
}

// Renders a device that need not be the one in the controls. For another one the trace colours,
// active marks, grid step and scan rate come from its record, while axes, background and grid
// colours stay the panel's.
QImage OscilloscopePanel::plotImage(std::uint8_t device, int scale) const {
    const DeviceRecord& shown = owner().document().devices[device];
    PlotSettings drawn = settings();
    if (device != deviceIndex) {
        const ScopeState& scope = shown.scope;
        for (int k = 0; k < kScopeTraceCount; ++k) {
            const ScopeTrace& trace = scope.traces[static_cast<std::size_t>(k)];
            drawn.traceColours[static_cast<std::size_t>(k)] = trace.colour;
            // A record that has not been through refreshControls may hold an active mark on a
            // switched-off trace; such a mark does not count.
            drawn.activeChecked[static_cast<std::size_t>(k)] = trace.enabled && trace.active;
        }
        const auto row = [](const auto& rows, std::uint8_t index, int fallback) {
            // A stored index beyond the table, such as 255 for no selection, falls back to 1: a
            // grid step of 1 s, or 10 Hz.
            return index < std::size(rows) ? rows[index].value : fallback;
        };
        drawn.gridStepSeconds = row(kGridSteps, scope.gridStepIndex, 1);
        drawn.scanDivisor = static_cast<unsigned>(row(kScanRates, scope.scanRateIndex, 1));
    }
    const QImage picture = plot_.renderImage(drawn, shown.scope, scale);
    if (picture.isNull())
        return picture;
    // The plot's frame, (4, 24) to (w - 4, 400).
    return picture.copy(QRect(4 * scale, 24 * scale, (owner().width() - 8) * scale, 376 * scale));
}

void OscilloscopePanel::drawValueAxis() { plot_.drawValueAxis(settings(), record().scope); }

void OscilloscopePanel::redrawPlot() { plot_.redrawPlot(settings(), record().scope); }

// Hands the ticks on one at a time, with the rate and length selected in the panel's lists, then
// draws at most once for the whole batch.
void OscilloscopePanel::sampleTicks(int ticks) {
    CZELTConfigurationDoc& document = owner().document();
    const int divisor = listValue(scanRateList_);
    const int limitTicks = listValue(recordLengthList_) * kTicksPerMinute;
    // Collects the stops of the whole batch, so that one in an earlier tick is not lost when later
    // ticks report nothing.
    std::bitset<kScopeDeviceCount> stopped;
    for (int tick = 0; tick < ticks; ++tick)
        stopped |= ::sampleTick(
            [&document](int device) {
                DeviceRecord& record = document.devices[static_cast<std::size_t>(device)];
                // A default ScopeDevice stands for a device that is not recording; its readings
                // are not fetched.
                if (!record.scope.recording)
                    return ScopeDevice{};
                return ScopeDevice{&record.scope, record.values().scopeReadings()};
            },
            divisor, limitTicks);
    // The panel's stop step also runs while another panel shows, so that the
    // lists and "Старт" are usable again when the user comes back.
    if (stopped.test(deviceIndex))
        setRecording(false);
    // Tested after the stop step, whose setRecording sets redrawPending_, so the last samples are
    // drawn although the recording has ended.
    if (owner().shownPanel() == this && (redrawPending_ || document.current().scope.recording)) {
        plot_.drawTraces(settings(), record().scope);
        redrawPending_ = false;
    }
}
