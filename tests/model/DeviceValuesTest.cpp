// What a device's values hand to the oscilloscope.
#include "model/DeviceValues.h"

#include "scope/SignalSource.h"

#include <gtest/gtest.h>

namespace {

// Follows the values through both steps: scopeReadings copies them out of the device record, then
// readSignal derives the full scale from that copy.
TEST(DeviceValues, ScopeReadingsCarryTheLinkWordsStateBytesAndCurrentScale) {
    DeviceValues values;
    values.linkState = 1;
    for (int word = 0; word < 32; ++word)
        values.analogValues[word] = static_cast<std::int16_t>(-word - 1);
    // Words count down from -1 and bytes up from 1, so a slot that was shifted, swapped or not
    // copied differs from what its index predicts.
    for (int byte = 0; byte < 256; ++byte)
        values.stateBytes[byte] = static_cast<std::uint8_t>(byte + 1);
    // Neighbouring parameters hold different values, so a wrong row shows.
    for (int number = 0x2F; number <= 0x32; ++number)
        values.parameterValues[numberToRow[number]] = static_cast<std::uint8_t>(number);
    // These replace the two values the loop just wrote. 0x30 holds the hundreds and 0x31 the ones,
    // so 4 * 100 + 25 gives the full scale of 425 expected below.
    values.parameterValues[numberToRow[0x30]] = 4;
    values.parameterValues[numberToRow[0x31]] = 25;

    const ScopeReadings readings = values.scopeReadings();
    EXPECT_EQ(readings.linkState, 1);
    for (int word = 0; word < kScopeAnalogWords; ++word)
        EXPECT_EQ(readings.analogValues[word], -word - 1) << "word " << word;
    for (int byte = 0; byte < kScopeStateBytes; ++byte)
        EXPECT_EQ(readings.stateBytes[byte], byte + 1) << "byte " << byte;

    std::int32_t fullScale = 0, decimals = -1;
    std::string units;
    readSignal(readings, 0, fullScale, decimals, units);
    EXPECT_EQ(fullScale, 425);
    EXPECT_EQ(units, "A");
}

// The current's scale counts only as the relay gave both parameters.
TEST(DeviceValues, TheCurrentScaleIsKnownOnceTheRelayGaveBothParameters) {
    using S = ParameterStatus;
    // Read and Written both count as given by the relay, in either mix. One Loaded, Edited, unread
    // or failed half is enough to make the scale unknown, whichever half it is.
    const struct {
        S hundreds, ones;
        bool known;
    } cases[] = {
        {S::Read, S::Read, true},           {S::Written, S::Read, true},      {S::NotRead, S::NotRead, false},
        {S::Read, S::NotRead, false},       {S::Loaded, S::Read, false},      {S::Read, S::Edited, false},
        {S::ReadFailed, S::Written, false}, {S::Read, S::WriteFailed, false},
    };
    for (const auto& c : cases) {
        DeviceValues values;
        // Only the two statuses differ between cases, so the result cannot come from the value
        // bytes.
        values.parameterStates[numberToRow[0x30]].status = c.hundreds;
        values.parameterStates[numberToRow[0x31]].status = c.ones;
        EXPECT_EQ(values.scopeReadings().currentScaleKnown, c.known) << int(c.hundreds) << " " << int(c.ones);
    }
}

} // namespace
