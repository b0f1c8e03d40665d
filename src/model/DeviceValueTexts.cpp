/*
 * Turns a snapshot of a device's values into display strings for parameters, live values and
 * status notes. The group functions first ask the catalogue for the descriptor at a position and
 * give up if there is none; the descriptor then tells where in the snapshot the value lies and how
 * to format it. Nothing here takes a lock, since the caller passes its own copy.
 */
#include "model/DeviceValueTexts.h"

#include <cstdio>

namespace {
// Full scale of an analog word: 32767 is 100 %.
constexpr double kPercentPerCount = 0.0030518509475997192;

std::string liveValueText(const DeviceValues& values, const LiveValueDescriptor& live) {
    char text[48];
    switch (live.kind) {
    case LiveValueKind::StateByte:
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(values.stateBytes[live.sourceIndex]));
        return text;
    case LiveValueKind::AnalogPercent:
        // A word of 16384 gives "50.00 %" and -32768 gives "-100.00 %"; the width of 5 pads short
        // numbers, so 655 gives " 2.00 %".
        std::snprintf(text, sizeof text, "%5.2f %s", values.analogValues[live.sourceIndex] * kPercentPerCount,
                      live.unit);
        return text;
    }
    return {};
}
} // namespace

bool formatParameter(const DeviceValues& values, int group, int position, std::string& numberText,
                     std::string& nameText, std::string& valueText, const ParameterDescriptor*& descriptor) {
    nameText.clear();
    valueText.clear();
    const ParameterDescriptor* row = groupMember(group, position);
    if (!row)
        return false;
    numberText = formatParameterNumber(row->number);
    nameText = row->name;
    // The values are stored by catalogue row, so the number goes through numberToRow first.
    valueText = formatValue(row->flags, values.parameterValues[numberToRow[row->number]]);
    descriptor = row;
    return true;
}

bool formatParameterValue(const DeviceValues& values, int number, std::uint8_t flags, std::string& valueText) {
    // The range test has to come first, because parameter() uses the number as an index into
    // numberToRow.
    if (number < 0 || number >= kParameterCount)
        return false;
    valueText = formatValue(flags, values.parameter(number));
    return true;
}

bool formatLiveValue(const DeviceValues& values, int group, int position, std::string& idText, std::string& nameText,
                     std::string& valueText) {
    idText.clear();
    nameText.clear();
    valueText.clear();
    const LiveValueDescriptor* live = groupLiveValue(group, position);
    if (!live)
        return false;
    valueText = liveValueText(values, *live);
    nameText = live->name;
    return true;
}

std::string parameterStatusNote(ParameterState state) {
    // The reason is used just by the two failed statuses below; a failure other than BadReply
    // reads as a missing reply.
    const char* reason = state.failure == ParameterFailure::BadReply ? "ошибка ответа" : "нет ответа";
    switch (state.status) {
    case ParameterStatus::NotRead:
        return "не считан";
    case ParameterStatus::Edited:
        return "не записан";
    case ParameterStatus::Loaded:
        return "загружен, не записан";
    case ParameterStatus::ReadFailed:
        return std::string("не считан: ") + reason;
    case ParameterStatus::WriteFailed:
        return std::string("не записан: ") + reason;
    case ParameterStatus::Read:
    case ParameterStatus::Written:
        break;
    }
    return {};
}
