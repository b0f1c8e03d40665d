/*
 * Pairs each legal byte of a parameter with its text and parses an entry by searching those pairs,
 * so an accepted text is exactly one that formatValue prints.
 */
#include "model/ValueParser.h"

#include "model/ValueFormat.h"

std::vector<LegalValue> legalValues(const ParameterDescriptor& row) {
    std::vector<LegalValue> values;
    const int low = descriptorValue(row, row.minimum);
    const int high = descriptorValue(row, row.maximum);
    // Counted in an int: a byte counter would wrap at a maximum of 255 and never end the loop.
    for (int v = low; v <= high; ++v) {
        const auto byte = static_cast<std::uint8_t>(v);
        values.push_back({formatValue(row.flags, byte), byte});
    }
    return values;
}

std::optional<std::uint8_t> parseParameterValue(const ParameterDescriptor& row, const std::string& text) {
    const bool marked = !text.empty() && (text[0] == ' ' || text[0] == '-');
    const std::string entry = marked ? text : " " + text;
    for (const LegalValue& legal : legalValues(row))
        if (legal.text == entry)
            return legal.value;
    return std::nullopt;
}
