// The right-hand pane: owns the seven panels, shows one at a time as the device
// tree selects and paints the showing panel. Every panel control is a child of
// this view; each panel connects its own controls to its own slots. Its 100 ms
// timer refreshes the showing panel and the tree's lamps and runs the
// oscilloscope's acquisition. Keyboard focus given to the view (F6) goes on to
// the showing panel's first control.
#pragma once

#include "scope/AcquisitionSchedule.h"
#include "views/PanelKind.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class CZELTConfigurationDoc;
class DevicePanel;
class OscilloscopePanel;
class Profile;

class CZELTConfigurationView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRefreshTimerId = 11;
    static constexpr int kRefreshPeriodMs = AcquisitionSchedule::kPeriodMs;
    static constexpr int kMinimumLayoutWidth = 300;

    CZELTConfigurationView(CZELTConfigurationDoc& document, Profile& profile, QWidget* parent = nullptr);
    ~CZELTConfigurationView() override;

    CZELTConfigurationDoc& document() const { return *document_; }
    Profile& profile() const { return *profile_; }
    // Hides the showing panel, sets the document's current device (device < 8)
    // and activates the panel of `kind` (kind < kPanelCount), then repaints.
    void SelectPanel(std::uint8_t device, std::uint8_t kind, std::uint16_t subIndex);
    std::uint8_t currentPanel() const { return currentPanel_; }
    DevicePanel* panel(PanelKind kind) const;
    // Puts `replacement` into the slot of `kind`; the panel there is deleted.
    void setPanel(PanelKind kind, std::unique_ptr<DevicePanel> replacement);
    // The oscilloscope panel the view created (its plot is exported as an
    // image), nullptr once another panel took its slot.
    OscilloscopePanel* oscilloscopePanel() const { return oscilloscopePanel_; }
    DevicePanel* shownPanel() const; // nullptr when currentPanel >= kPanelCount

    // Makes `control` a child of the view carrying control id `id` (an object
    // property). A combo box ignores the mouse wheel until it has focus;
    // static texts and read-only edits get the view's static colours.
    void addControl(QWidget* control, int id);
    static int controlIdOf(const QWidget* control); // -1 when none
    QWidget* findControl(int id) const;             // first child with that id
    // The first shown, enabled control in tab order, or nullptr when the
    // showing panel has none.
    QWidget* firstControl() const;

    // The region of the paint event being handled (empty outside one), for
    // a panel that keeps its own picture and redraws only what was invalidated.
    const QRegion& paintingRegion() const { return paintingRegion_; }

signals:
    // Passed on from the panels (DevicePanel).
    void deviceLinkChanged(std::uint8_t device);
    void groupRequested(std::uint16_t group);
    void treeFocusRequested();
    // Each refresh tick, after the showing panel's refresh: the tree's lamps
    // follow the links whichever node is selected.
    void refreshed();
    // Then the oscilloscope's acquisition: `ticks` steps (more than one when
    // the timer came late).
    void acquisitionDue(int ticks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRegion paintingRegion_;
    void OnTimer();
    void reportFailedWrites();

    CZELTConfigurationDoc* document_;
    Profile* profile_;
    std::uint8_t currentPanel_ = 0;
    std::array<std::unique_ptr<DevicePanel>, kPanelCount> panels_;
    OscilloscopePanel* oscilloscopePanel_ = nullptr;
    // Timer 11: single shot, started again after each tick's work for the
    // time left until the next tick is due on the monotonic clock.
    QTimer refreshTimer_;
    AcquisitionSchedule schedule_;
};
