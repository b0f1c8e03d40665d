// What the view's notification dispatch asks of particular panels. A panel
// that carries out these commands implements the interface beside
// DevicePanel; the view finds it with dynamic_cast and does nothing while the
// panel in that slot does not implement it.
#pragma once

#include <cstdint>

// The connection panel's buttons.
class ConnectionCommands {
public:
    virtual void connectDevice() = 0;
    virtual void disconnectDevice() = 0;
    virtual void findDevice() = 0;

protected:
    ~ConnectionCommands() = default;
};

// Activation of row `row` of the group panel's parameter list (id 500): runs
// the parameter edit dialog for that row, writes an accepted value to the
// current device and refreshes the group panel whatever the answer.
class ParameterRowEditing {
public:
    virtual void editParameterRow(int row) = 0;

protected:
    ~ParameterRowEditing() = default;
};

// The oscilloscope panel's operations the view calls. Colours are 0x00BBGGRR.
class OscilloscopeCommands {
public:
    virtual void setAxesColour(std::uint32_t colour) = 0;
    virtual void setBackColour(std::uint32_t colour) = 0;
    virtual void setGridColour(std::uint32_t colour) = 0;
    virtual void setTraceColour(std::uint8_t trace, std::uint32_t colour) = 0;
    virtual void refreshControls() = 0;
    virtual void setRecording(bool start) = 0;
    virtual void drawValueAxis() = 0;
    virtual void redrawPlot() = 0;
    // `ticks` acquisition steps for all eight devices (more than one when the
    // view's timer came late), then the drawing of one tick.
    virtual void sampleTicks(int ticks) = 0;
    void sampleTick() { sampleTicks(1); }

protected:
    ~OscilloscopeCommands() = default;
};
