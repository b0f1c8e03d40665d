/*
 * Turns a catalogue row and the device's stored byte into the strings of one table line, and
 * decides whether a row passes the user's filter text. The texts are built from the row's flags
 * and bounds, with the value, byte and bits left empty while the byte is unknown. Filtering trims
 * and folds the text, then tries it as a hexadecimal parameter number and finally as a part of the
 * name.
 */
#include "model/ParameterTableRow.h"

#include "model/DeviceValueTexts.h"
#include "model/ValueFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

// Numbers of the rows holding independent bits.
constexpr std::array<std::uint16_t, 10> kMaskNumbers = {0x00, 0x03, 0x06, 0x07, 0x4E, 0x50, 0x5A, 0x5B, 0x5C, 0x5D};

// Rows with at most this many legal values list them instead of a range.
constexpr std::size_t kShortListLength = 4;

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

std::string trimmedSpace(const std::string& text) {
    return text.empty() || text.front() != ' ' ? text : text.substr(1);
}

std::string rangeText(const ParameterDescriptor& row) {
    const int minimum = descriptorValue(row, row.minimum);
    const int maximum = descriptorValue(row, row.maximum);
    // Bounds in the wrong order leave no legal value, hence the empty text; isWritableRow turns
    // such a row down too.
    if (minimum > maximum)
        return {};
    auto valueText = [&row](int value) {
        return trimmedSpace(formatValue(row.flags, static_cast<std::uint8_t>(value)));
    };
    // Both bounds are legal values, so a difference of 3 means four of them: 0 to 3 gives a list,
    // 0 to 4 a range.
    if (maximum - minimum < static_cast<int>(kShortListLength)) {
        std::string list;
        for (int value = minimum; value <= maximum; ++value)
            list += (list.empty() ? "" : ", ") + valueText(value);
        return list;
    }
    return valueText(minimum) + " … " + valueText(maximum);
}

std::string bitsText(const ParameterDescriptor& row, std::uint8_t value) {
    int width = 0;
    // The highest set bit of the maximum fixes the width: 0x1F gives 5 digits, so value 0x05
    // becomes 00101, and bits above the width are not shown.
    while (width < 8 && (row.maximum >> width) != 0)
        ++width;
    std::string bits;
    for (int bit = width - 1; bit >= 0; --bit)
        bits += (value >> bit) & 1 ? '1' : '0';
    return bits;
}

// Lower case of ASCII letters and of the Cyrillic capitals U+0410..U+042F
// and U+0401, in UTF-8; every other byte is kept.
std::string folded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'A' && byte <= 'Z') {
            out += static_cast<char>(byte + 32);
            continue;
        }
        // The Cyrillic capitals are two bytes led by 0xD0, so the pair is consumed together; a
        // lone 0xD0 at the end of the text is copied as it is.
        if (byte == 0xD0 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            ++i;
            if (next >= 0x90 && next <= 0x9F) { // А..П -> а..п
                out += '\xD0';
                out += static_cast<char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) { // Р..Я -> р..я
                // The small letters from р on sit under lead byte 0xD1: Р, bytes D0 A0, becomes D1
                // 80.
                out += '\xD1';
                out += static_cast<char>(next - 0x20);
            } else if (next == 0x81) { // Ё -> ё
                out += "\xD1\x91";
            } else {
                out += '\xD0';
                out += static_cast<char>(next);
            }
            continue;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

// Expects folded text, so small-letter prefixes are enough. At most one prefix is removed, then
// one or two hex digits must remain: "п1a" gives 0x1A, or 26, and "10" gives 16, not ten.
std::optional<unsigned> filterNumber(std::string text) {
    for (const char* prefix : {"п", "p", "0x"})
        if (text.rfind(prefix, 0) == 0) {
            text.erase(0, std::char_traits<char>::length(prefix));
            break;
        }
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    unsigned number = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<unsigned>(digit);
    }
    return number;
}

} // namespace

bool isMaskRow(const ParameterDescriptor& row) {
    return std::find(kMaskNumbers.begin(), kMaskNumbers.end(), row.number) != kMaskNumbers.end();
}

bool isWritableRow(const ParameterDescriptor& row) {
    return row.maximum != 0 && descriptorValue(row, row.minimum) <= descriptorValue(row, row.maximum);
}

std::string parameterOriginText(ParameterState state) {
    switch (state.status) {
    case ParameterStatus::NotRead:
        return "не считан";
    case ParameterStatus::Read:
        return "считан";
    case ParameterStatus::Written:
        return "записан";
    case ParameterStatus::Edited:
    case ParameterStatus::Loaded:
    case ParameterStatus::ReadFailed:
    case ParameterStatus::WriteFailed:
        break;
    }
    return parameterStatusNote(state);
}

ParameterTableRow parameterTableRow(const DeviceValues& values, int row) {
    const ParameterDescriptor& descriptor = catalogueRow(row);
    const std::uint8_t value = values.parameterValues[static_cast<std::size_t>(row)];
    ParameterTableRow texts;
    texts.identifier = formatParameterNumber(descriptor.number);
    texts.name = descriptor.name;
    texts.reserved = descriptor.maximum == 0;
    texts.writable = isWritableRow(descriptor);
    // A byte never read, or whose read failed, is only the memory's
    // placeholder: no value, byte or bits are shown for it.
    const ParameterState state = values.parameterStates[static_cast<std::size_t>(row)];
    const bool known = state.known();
    if (known)
        texts.rawText = hexByte(value);
    // A reserved row stops here with its identifier, name and, when known, raw byte; its value,
    // default, origin and bits stay empty.
    if (texts.reserved) {
        texts.rangeText = "резерв";
        return texts;
    }
    if (known)
        texts.valueText = formatValue(descriptor.flags, value);
    texts.rangeText = rangeText(descriptor);
    texts.defaultText = trimmedSpace(formatValue(descriptor.flags, descriptor.defaultValue));
    texts.originText = parameterOriginText(state);
    if (known && isMaskRow(descriptor))
        texts.bitsText = bitsText(descriptor, value);
    return texts;
}

bool rowMatchesFilter(const ParameterDescriptor& row, const std::string& filter) {
    std::string wanted = filter;
    // For a text of spaces only, find_first_not_of yields npos and this erase empties the string;
    // on the next line npos + 1 wraps to 0, and nothing is left to erase.
    wanted.erase(0, wanted.find_first_not_of(' '));
    wanted.erase(wanted.find_last_not_of(' ') + 1);
    if (wanted.empty())
        return true;
    wanted = folded(wanted);
    // A number that is not this row's falls through to the name search, so "1a" also finds names
    // containing it.
    if (const auto number = filterNumber(wanted); number && *number == row.number)
        return true;
    return folded(row.name).find(wanted) != std::string::npos;
}
