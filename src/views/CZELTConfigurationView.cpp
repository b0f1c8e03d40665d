/*
 * Keeps one panel object per kind and routes refreshing, painting and resizing to the one that
 * currentPanel_ names. SelectPanel switches panels by hiding the old one, changing currentPanel_
 * and activating the new one. A single-shot timer drives the rest: each tick reports refused
 * writes, refreshes the shown panel, then signals the tree and the oscilloscope. Controls belong
 * to this widget as Qt children and are found again by the id stored on them.
 */
#include "model/CZELTConfigurationDoc.h"

#include "views/CZELTConfigurationView.h"

#include "platform/UserPrompts.h"
#include "scope/OscilloscopePanel.h"
#include "views/DevicePanel.h"
#include "views/PanelFactory.h"
#include "views/UnfocusedWheelGuard.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {
constexpr const char* kControlIdProperty = "controlId";
} // namespace

CZELTConfigurationView::CZELTConfigurationView(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent)
    : QWidget(parent), document_(&document), profile_(&profile) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // Tab moves among the panel's controls, never onto the bare view.
    setFocusPolicy(Qt::ClickFocus);

    // The oscilloscope panel is built here rather than by createPanel so that its concrete type
    // can be kept in oscilloscopePanel_.
    for (int kind = 0; kind < kPanelCount; ++kind) {
        if (kind == panelIndex(PanelKind::Oscilloscope)) {
            auto scope = std::make_unique<OscilloscopePanel>(*this);
            OscilloscopePanel* created = scope.get();
            setPanel(PanelKind::Oscilloscope, std::move(scope));
            // Assigned after setPanel, which clears this pointer whenever the oscilloscope slot is
            // filled.
            oscilloscopePanel_ = created;
        } else {
            setPanel(static_cast<PanelKind>(kind), createPanel(static_cast<PanelKind>(kind), *this));
        }
    }

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, &CZELTConfigurationView::OnTimer);
    schedule_.start();
    refreshTimer_.start(schedule_.millisUntilNextTick());
}

CZELTConfigurationView::~CZELTConfigurationView() {
    // Without this loop the array would destroy its panels in reverse order.
    refreshTimer_.stop();
    // Panels go in kind order; their controls are children of this view.
    for (auto& panel : panels_)
        panel.reset();
}

DevicePanel* CZELTConfigurationView::panel(PanelKind kind) const {
    return panels_[static_cast<std::size_t>(panelIndex(kind))].get();
}

// An empty `replacement` just clears the slot. The new panel is neither activated nor resized
// here, so one put into the shown slot waits for the next SelectPanel.
void CZELTConfigurationView::setPanel(PanelKind kind, std::unique_ptr<DevicePanel> replacement) {
    if (replacement) {
        connect(replacement.get(), &DevicePanel::deviceLinkChanged, this, &CZELTConfigurationView::deviceLinkChanged);
        connect(replacement.get(), &DevicePanel::groupRequested, this, &CZELTConfigurationView::groupRequested);
        connect(replacement.get(), &DevicePanel::treeFocusRequested, this, &CZELTConfigurationView::treeFocusRequested);
    }
    if (kind == PanelKind::Oscilloscope)
        oscilloscopePanel_ = nullptr;
    panels_[static_cast<std::size_t>(panelIndex(kind))] = std::move(replacement);
}

DevicePanel* CZELTConfigurationView::shownPanel() const {
    return currentPanel_ < kPanelCount ? panels_[currentPanel_].get() : nullptr;
}

// Choosing the same kind again still runs Hide and Activate, which is how a panel moves to another
// device.
void CZELTConfigurationView::SelectPanel(std::uint8_t device, std::uint8_t kind, std::uint16_t subIndex) {
    // Must precede the change of currentPanel_, because shownPanel() looks the panel up by it.
    if (DevicePanel* leaving = shownPanel())
        leaving->Hide();
    currentPanel_ = kind;
    if (device < kDeviceCount)
        document_->currentDevice = device;
    if (DevicePanel* entering = shownPanel())
        entering->Activate(device, subIndex);
    update();
}

void CZELTConfigurationView::addControl(QWidget* control, int id) {
    control->setParent(this);
    control->setProperty(kControlIdProperty, id);
    if (auto* list = qobject_cast<QComboBox*>(control))
        UnfocusedWheelGuard::install(list);
    // Static texts and read-only edits show on white, as the view's static
    // brush paints them.
    const auto* edit = qobject_cast<QLineEdit*>(control);
    // The read-only state is tested once, now, so an edit has to be made read-only before it is
    // added.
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

// Children without an id read as -1, so -1 is not a usable id to search for.
QWidget* CZELTConfigurationView::findControl(int id) const {
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (controlIdOf(child) == id)
            return child;
    }
    return nullptr;
}

QWidget* CZELTConfigurationView::firstControl() const {
    // The focus chain is a ring through the whole window: the walk ends on coming back to the
    // view, and isAncestorOf skips widgets outside it.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisibleTo(window()) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    }
    return nullptr;
}

// A mouse click leaves the focus on the view itself; other reasons pass it on with the reason
// kept, since Qt controls react to it (a line edit selects its text on Tab).
void CZELTConfigurationView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        return;
    if (QWidget* first = firstControl())
        first->setFocus(event->reason());
}

// The timer is restarted only in the last line, so a tick cannot start inside another one, even if
// a message or a slot runs an event loop.
void CZELTConfigurationView::OnTimer() {
    reportFailedWrites();
    // A timer that came late runs every tick that fell due meanwhile, so that
    // the oscilloscope samples at its nominal rate.
    if (const int due = schedule_.takeDueTicks(); due > 0) {
        // Late ticks are merged for display but not for sampling: with three due, the panel
        // refreshes once, refreshed() is sent once and acquisitionDue carries 3.
        if (DevicePanel* showing = shownPanel())
            showing->Refresh();
        emit refreshed();
        emit acquisitionDue(due);
    }
    refreshTimer_.start(schedule_.millisUntilNextTick());
}

// A single write is confirmed or refused long after its edit dialog closed;
// a refusal is told once, as a bulk write tells its first failure.
void CZELTConfigurationView::reportFailedWrites() {
    // All devices are asked, not just the shown one, and each yields at most one parameter number
    // per tick.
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
    // The width has a floor: a view 250 pixels wide is laid out as 300, so controls run past the
    // edge instead of collapsing.
    if (DevicePanel* showing = shownPanel())
        showing->Resize(std::max(event->size().width(), kMinimumLayoutWidth), event->size().height());
}
