#include "model/CZELTConfigurationDoc.h"

#include "views/CZELTConfigurationView.h"

#include "platform/UserPrompts.h"
#include "views/ControlIds.h"
#include "views/DevicePanel.h"
#include "views/LinkLabel.h"
#include "views/PanelFactory.h"
#include "views/UnfocusedWheelGuard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr const char* kControlIdProperty = "controlId";

bool isConnectionButton(int id) {
    return id == ControlId::ConnectButton || id == ControlId::DisconnectButton || id == ControlId::FindDeviceButton;
}

// The click entries of the dispatch, in their matching order.
bool isPanelCommand(int id) {
    using namespace ControlId;
    return isConnectionButton(id) || (id >= FirstGroupLink && id <= LastGroupLink) ||
           (id >= AxesSwatch && id <= GridSwatch) || inRange(id, FirstTraceColour, TraceControlCount) ||
           inRange(id, FirstTraceEnable, TraceControlCount) || inRange(id, FirstTraceActive, TraceControlCount) ||
           id == StartButton || id == StopButton;
}

} // namespace

CZELTConfigurationView::CZELTConfigurationView(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent)
    : QWidget(parent), document_(&document), profile_(&profile) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // Tab moves among the panel's controls, never onto the bare view.
    setFocusPolicy(Qt::ClickFocus);

    for (int kind = 0; kind < kPanelCount; ++kind)
        setPanel(static_cast<PanelKind>(kind), createPanel(static_cast<PanelKind>(kind), *this));

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, &CZELTConfigurationView::OnTimer);
    schedule_.start();
    refreshTimer_.start(schedule_.millisUntilNextTick());
}

CZELTConfigurationView::~CZELTConfigurationView() {
    refreshTimer_.stop();
    // Panels go in kind order; their controls are children of this view.
    for (auto& panel : panels_)
        panel.reset();
}

DevicePanel* CZELTConfigurationView::panel(PanelKind kind) const {
    return panels_[static_cast<std::size_t>(panelIndex(kind))].get();
}

void CZELTConfigurationView::setPanel(PanelKind kind, std::unique_ptr<DevicePanel> replacement) {
    if (replacement) {
        connect(replacement.get(), &DevicePanel::deviceLinkChanged, this, &CZELTConfigurationView::deviceLinkChanged);
        connect(replacement.get(), &DevicePanel::groupRequested, this, &CZELTConfigurationView::groupRequested);
        connect(replacement.get(), &DevicePanel::treeFocusRequested, this, &CZELTConfigurationView::treeFocusRequested);
    }
    panels_[static_cast<std::size_t>(panelIndex(kind))] = std::move(replacement);
}

DevicePanel* CZELTConfigurationView::shownPanel() const {
    return currentPanel_ < kPanelCount ? panels_[currentPanel_].get() : nullptr;
}

ConnectionCommands* CZELTConfigurationView::connectionCommands() const {
    return dynamic_cast<ConnectionCommands*>(panel(PanelKind::Connection));
}

OscilloscopeCommands* CZELTConfigurationView::oscilloscopeCommands() const {
    return dynamic_cast<OscilloscopeCommands*>(panel(PanelKind::Oscilloscope));
}

void CZELTConfigurationView::SelectPanel(std::uint8_t device, std::uint8_t kind, std::uint16_t subIndex) {
    if (DevicePanel* leaving = shownPanel())
        leaving->Hide();
    currentPanel_ = kind;
    if (device < kDeviceCount)
        document_->currentDevice = device;
    if (DevicePanel* entering = shownPanel())
        entering->Activate(device, subIndex);
    update();
}

void CZELTConfigurationView::attachControl(QWidget* control, int id) {
    control->setParent(this);
    control->setProperty(kControlIdProperty, id);
    if (auto* link = qobject_cast<LinkLabel*>(control)) {
        connect(link, &LinkLabel::clicked, this, [this, id] { notify(id, ControlNotification::Clicked); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { notify(id, ControlNotification::Clicked); });
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        UnfocusedWheelGuard::install(list);
        connect(list, &QComboBox::activated, this, [this, id] { notify(id, ControlNotification::SelEndOk); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textChanged, this, [this, id] { notify(id, ControlNotification::EditChange); });
    } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
        // Every scroll request counts, also one that leaves the position (an
        // arrow at the end, a page request): the plot follows the bar again.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] { OnHScroll(bar->sliderPosition()); });
    }
    // Static texts and read-only edits show on white, as the view's static
    // brush paints them.
    const auto* edit = qobject_cast<QLineEdit*>(control);
    if (qobject_cast<QLabel*>(control) || (edit && edit->isReadOnly())) {
        QPalette colours = control->palette();
        colours.setColor(QPalette::Window, Qt::white);
        colours.setColor(QPalette::Base, Qt::white);
        control->setPalette(colours);
    }
}

int CZELTConfigurationView::controlIdOf(const QWidget* control) {
    const QVariant id = control ? control->property(kControlIdProperty) : QVariant();
    return id.isValid() ? id.toInt() : -1;
}

QWidget* CZELTConfigurationView::findControl(int id) const {
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (controlIdOf(child) == id)
            return child;
    }
    return nullptr;
}

QWidget* CZELTConfigurationView::firstControl() const {
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(window()) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    }
    return nullptr;
}

void CZELTConfigurationView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        return;
    if (QWidget* first = firstControl())
        first->setFocus(event->reason());
}

void CZELTConfigurationView::notify(int id, ControlNotification code, int item) {
    using namespace ControlId;
    switch (code) {
    case ControlNotification::Clicked:
        if (isPanelCommand(id))
            OnPanelCommand(id);
        break;
    case ControlNotification::EditChange:
        if (inRange(id, FirstTraceOffset, TraceControlCount))
            OnOffsetChanged();
        break;
    case ControlNotification::SelEndOk:
        if (inRange(id, FirstTraceSource, TraceControlCount))
            OnSourceChanged();
        else if (id == GridStepList || id == ScanRateList)
            OnRateChanged();
        break;
    case ControlNotification::ItemActivate:
        if (id == ParameterList)
            OnListItemActivate(item);
        break;
    }
}

void CZELTConfigurationView::OnPanelCommand(int id) {
    using namespace ControlId;
    if (isConnectionButton(id)) {
        if (ConnectionCommands* connection = connectionCommands()) {
            if (id == ConnectButton)
                connection->connectDevice();
            else if (id == DisconnectButton)
                connection->disconnectDevice();
            else
                connection->findDevice();
        }
        return;
    }
    if (id >= FirstGroupLink && id <= LastGroupLink) {
        emit groupRequested(static_cast<std::uint16_t>(id - FirstGroupLink));
        return;
    }
    OscilloscopeCommands* scope = oscilloscopeCommands();
    if (!scope)
        return;
    if (id == AxesSwatch)
        chooseColour(&OscilloscopeCommands::setAxesColour);
    else if (id == BackSwatch)
        chooseColour(&OscilloscopeCommands::setBackColour);
    else if (id == GridSwatch)
        chooseColour(&OscilloscopeCommands::setGridColour);
    else if (inRange(id, FirstTraceColour, TraceControlCount)) {
        if (const auto colour = prompts().chooseColour(0))
            scope->setTraceColour(static_cast<std::uint8_t>(id - FirstTraceColour), *colour);
    } else if (inRange(id, FirstTraceEnable, TraceControlCount) || inRange(id, FirstTraceActive, TraceControlCount)) {
        scope->refreshControls();
        update();
    } else if (id == StartButton || id == StopButton) {
        scope->setRecording(id == StartButton);
    }
}

void CZELTConfigurationView::chooseColour(void (OscilloscopeCommands::*apply)(std::uint32_t)) {
    if (const auto colour = prompts().chooseColour(0))
        (oscilloscopeCommands()->*apply)(*colour);
}

void CZELTConfigurationView::OnListItemActivate(int row) {
    if (auto* editing = dynamic_cast<ParameterRowEditing*>(panel(PanelKind::GroupParameters)))
        editing->editParameterRow(row);
}

void CZELTConfigurationView::OnSourceChanged() {
    if (OscilloscopeCommands* scope = oscilloscopeCommands()) {
        scope->refreshControls();
        update();
    }
}

void CZELTConfigurationView::OnRateChanged() {
    if (OscilloscopeCommands* scope = oscilloscopeCommands())
        scope->setRecording(false);
}

void CZELTConfigurationView::OnOffsetChanged() {
    if (currentPanel_ != panelIndex(PanelKind::Oscilloscope))
        return;
    if (OscilloscopeCommands* scope = oscilloscopeCommands()) {
        scope->refreshControls();
        scope->drawValueAxis();
    }
}

void CZELTConfigurationView::OnHScroll(int position) {
    document_->current().scope.firstShownSample = position;
    if (currentPanel_ == panelIndex(PanelKind::Oscilloscope)) {
        if (OscilloscopeCommands* scope = oscilloscopeCommands())
            scope->redrawPlot();
    }
}

void CZELTConfigurationView::OnTimer() {
    reportFailedWrites();
    // A timer that came late runs every tick that fell due meanwhile, so that
    // the oscilloscope samples at its nominal rate.
    if (const int due = schedule_.takeDueTicks(); due > 0) {
        if (DevicePanel* showing = shownPanel())
            showing->Refresh();
        emit refreshed();
        if (OscilloscopeCommands* scope = oscilloscopeCommands())
            scope->sampleTicks(due);
    }
    refreshTimer_.start(schedule_.millisUntilNextTick());
}

// A single write is confirmed or refused long after its edit dialog closed;
// a refusal is told once, as a bulk write tells its first failure.
void CZELTConfigurationView::reportFailedWrites() {
    for (DeviceRecord& record : document_->devices) {
        if (const auto number = record.takeFailedWrite()) {
            const std::string text = "Ошибка записи параметра П" + std::to_string(*number);
            prompts().showMessage({text, "Предупреждение", MessageIcon::Error, MessageButtons::Ok, {}});
        }
    }
}

void CZELTConfigurationView::paintEvent(QPaintEvent* event) {
    QPainter dc(this);
    paintingRegion_ = event->region();
    if (DevicePanel* showing = shownPanel())
        showing->Paint(dc);
    paintingRegion_ = QRegion();
}

void CZELTConfigurationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (DevicePanel* showing = shownPanel())
        showing->Resize(std::max(event->size().width(), kMinimumLayoutWidth), event->size().height());
}
