// The oscilloscope panel: four trace rows (enable box, active button, colour
// swatch, source list, offset field with its up-down control, scale field),
// the axes, background and grid swatches, the grid-step, recording-length and
// scan-rate lists, "Старт" and "Стоп", and the scroll bar over the plot. The
// controls edit the ScopeState of the panel's device and are written back to
// it on every change, on start and when the panel is left; the three plot
// colours persist in the profile. The picture itself is OscilloscopePlot's.
#pragma once

#include "scope/OscilloscopePlot.h"
#include "views/DevicePanel.h"

#include <QFont>
#include <array>
#include <cstdint>
#include <vector>

class ColourSwatchWidget;
class DeviceRecord;
class OffsetSpinWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QWidget;

inline constexpr const char* kAxesColourKey = "Axes color";
inline constexpr const char* kBackColourKey = "Back color";
inline constexpr const char* kGridColourKey = "Grid color";
inline constexpr std::uint32_t kDefaultAxesColour = 0x000000;
inline constexpr std::uint32_t kDefaultBackColour = 0xFFFFE6;
inline constexpr std::uint32_t kDefaultGridColour = 0x007F00;

class OscilloscopePanel : public DevicePanel {
public:
    static constexpr int kOffsetMinimum = -10;
    static constexpr int kOffsetMaximum = 10;

    explicit OscilloscopePanel(CZELTConfigurationView& owner);
    ~OscilloscopePanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Hide() override;
    void Paint(QPainter& dc) override;
    void Resize(int cx, int cy) override;

    // Controls into the device's ScopeState, and back.
    void storeSettings();
    void loadSettings();

    // Colours are 0x00BBGGRR.
    void setAxesColour(std::uint32_t colour);
    void setBackColour(std::uint32_t colour);
    void setGridColour(std::uint32_t colour);
    void setTraceColour(std::uint8_t trace, std::uint32_t colour);
    void refreshControls();
    void setRecording(bool start);
    void drawValueAxis();
    void redrawPlot();
    // `ticks` acquisition steps for all eight devices (more than one when the
    // view's timer came late), then the drawing of one tick.
    void sampleTicks(int ticks);
    void sampleTick() { sampleTicks(1); }

    std::uint32_t axesColour() const { return axesColour_; }
    std::uint32_t backColour() const { return backColour_; }
    std::uint32_t gridColour() const { return gridColour_; }
    std::uint32_t traceColour(int trace) const { return traceColours_[static_cast<std::size_t>(trace)]; }
    bool redrawPending() const { return redrawPending_; }
    // What the picture is drawn with: colours, check marks and list values.
    PlotSettings settings() const;
    const OscilloscopePlot& plot() const { return plot_; }
    // The plot of `device` (its frame with axes, grid, labels and traces) as
    // the panel draws it at the view's width, `scale` times the size. The
    // panel's own device is drawn with the panel's controls, any other with
    // the settings its ScopeState holds.
    QImage plotImage(std::uint8_t device, int scale) const;

    struct TraceRow {
        QCheckBox* enableBox = nullptr;
        QRadioButton* activeButton = nullptr;
        ColourSwatchWidget* swatch = nullptr;
        QComboBox* sourceList = nullptr;
        QLineEdit* offsetField = nullptr;
        OffsetSpinWidget* offsetSpin = nullptr;
        QLineEdit* scaleField = nullptr;
    };
    const TraceRow& row(int trace) const { return rows_[static_cast<std::size_t>(trace)]; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QComboBox* gridStepList() const { return gridStepList_; }
    QComboBox* recordLengthList() const { return recordLengthList_; }
    QComboBox* scanRateList() const { return scanRateList_; }
    QScrollBar* scrollBar() const { return scrollBar_; }

private:
    void createTraceRow(int trace);
    void createSharedControls();
    QComboBox* createList(int id, int left, int top, int right, int bottom);
    QLineEdit* createField(int id, int left, int top, int right, int bottom);
    QPushButton* createButton(int id, int top, const char* text);
    ColourSwatchWidget* createSwatch(int id, int left, int top);
    void place(QWidget* control, int id, int left, int top, int right, int bottom);

    void connectTraceRow(int trace);
    void connectSharedControls();
    // What the controls' signals run.
    void chooseColour(void (OscilloscopePanel::*apply)(std::uint32_t));
    void chooseTraceColour(int trace);
    void refreshControlsAndPlot();
    // The handlers of the trace rows and the shared lists.
    void OnSourceChanged();
    void OnRateChanged();
    void OnOffsetChanged();
    void OnHScroll();
    bool showing() const;

    DeviceRecord& record() const;
    bool connected() const;
    // "не считан" instead of a number while the scale is not known.
    void showScaleText(int trace, std::int32_t fullScale, std::int32_t decimals, const std::string& units, bool known);
    void setActiveChecked(int trace, bool checked);
    void setScrollRange(int maximum);
    void setScrollPosition(int position);
    void setSharedListsEnabled(bool enabled);
    void writeColour(std::uint32_t& member, const char* key, std::uint32_t colour);
    int listValue(const QComboBox* list) const;

    QFont labelFont_; // the lists, fields and buttons; the plot keeps the fonts it draws with
    std::uint32_t axesColour_ = kDefaultAxesColour;
    std::uint32_t backColour_ = kDefaultBackColour;
    std::uint32_t gridColour_ = kDefaultGridColour;
    std::array<TraceRow, kScopeTraceCount> rows_;
    std::array<std::uint32_t, kScopeTraceCount> traceColours_{};
    QButtonGroup* activeGroup_ = nullptr;
    ColourSwatchWidget* axesSwatch_ = nullptr;
    ColourSwatchWidget* backSwatch_ = nullptr;
    ColourSwatchWidget* gridSwatch_ = nullptr;
    QComboBox* gridStepList_ = nullptr;
    QComboBox* recordLengthList_ = nullptr;
    QComboBox* scanRateList_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool redrawPending_ = false;
    std::vector<QWidget*> controls_; // in creation order; children of the view, deleted by the panel
    OscilloscopePlot plot_;
};
