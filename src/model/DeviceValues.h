// The part of a DeviceRecord that the device's scheduler thread writes and the
// user-interface thread reads. The record guards it with a lock and hands out
// whole copies, so a reader always sees one reply's contents as a unit.
#pragma once

#include "comm/LinkHealth.h"
#include "model/ParameterCatalogue.h"
#include "model/ParameterStatus.h"
#include "scope/ScopeReadings.h"

#include <array>
#include <cstdint>

inline constexpr std::uint16_t kNoFailedParameter = 0xFFFF;

struct DeviceValues {
    std::uint8_t linkState = 0; // 1 = connected and answering
    std::int32_t missedReplies = 0;
    std::uint16_t firstFailedParameter = kNoFailedParameter;
    std::array<std::uint8_t, 256> stateBytes{};                    // 0..31 replaced by each ReadState reply
    std::array<std::int16_t, 32> analogValues{};                   // replaced by each ReadAnalogValues reply
    std::array<std::uint8_t, kParameterCount> parameterValues{};   // by catalogue row
    std::array<ParameterState, kParameterCount> parameterStates{}; // by catalogue row
    // Accepted replies so far, so a reader can tell a fresh poll from an old one,
    // and their counts when the current connection began.
    std::uint32_t stateReplies = 0;
    std::uint32_t analogReplies = 0;
    std::uint32_t stateRepliesAtConnect = 0;
    std::uint32_t analogRepliesAtConnect = 0;
    LinkHealth health; // since the last connect

    std::uint8_t parameter(int number) const { return parameterValues[numberToRow[number]]; }
    ParameterState parameterState(int number) const { return parameterStates[numberToRow[number]]; }
    // Whether the state bytes and the analog words are the current ones: the
    // link is up and a reply of this connection has replaced them (until then
    // they are the last connection's, or nothing).
    bool stateFresh() const { return linkState == 1 && stateReplies != stateRepliesAtConnect; }
    bool analogFresh() const { return linkState == 1 && analogReplies != analogRepliesAtConnect; }
    // The part the oscilloscope samples.
    ScopeReadings scopeReadings() const;
};
