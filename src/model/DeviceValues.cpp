/*
 * Picks out of a device's values the part the oscilloscope samples: the link state, the leading
 * analog words and state bytes, and the two parameters of the current scale.
 */
#include "model/DeviceValues.h"

#include <algorithm>

static_assert(kScopeAnalogWords <= std::tuple_size_v<decltype(DeviceValues::analogValues)>);
static_assert(kScopeStateBytes <= std::tuple_size_v<decltype(DeviceValues::stateBytes)>);

ScopeReadings DeviceValues::scopeReadings() const {
    ScopeReadings readings;
    readings.linkState = linkState;
    std::copy_n(analogValues.begin(), readings.analogValues.size(), readings.analogValues.begin());
    std::copy_n(stateBytes.begin(), readings.stateBytes.size(), readings.stateBytes.begin());
    readings.currentScaleHundreds = parameter(0x30);
    readings.currentScaleOnes = parameter(0x31);
    // The scale is split over two parameters, so one confirmed half is not enough.
    readings.currentScaleKnown = parameterState(0x30).onRelay() && parameterState(0x31).onRelay();
    return readings;
}
