/*
 * Converts text between UTF-8 and a single-byte code page, one character at a time, with a Unicode
 * code point as the middle step. Encoding reads a code point with nextCharacter and finds its byte
 * with byteOf; decoding maps a byte with characterOf and writes it with appendUtf8. Both
 * directions use kHighTable, so a change to an entry alters both mappings together. No state is
 * kept between calls.
 */
#include "scope/Windows1251.h"

#include <array>
#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char32_t, 64> kHighTable = {
    0x0402,       0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC,       0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452,       0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    kReplacement, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0,       0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401,       0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0,       0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451,       0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char32_t characterOf(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    // Byte 0xE0, for example, gives 0x0410 + 0x20 = U+0430.
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return kHighTable[byte - 0x80];
}

char byteOf(char32_t c) {
    if (c < 0x80)
        return static_cast<char>(c);
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<char>(0xC0 + (c - 0x0410));
    // The entry's index is the byte's distance from 0x80: U+20AC stands at index 8 and gives 0x88.
    // The replacement character is excluded, or malformed input would come out as byte 0x98
    // instead of '?'.
    for (std::size_t i = 0; i < kHighTable.size(); ++i)
        if (kHighTable[i] == c && c != kReplacement)
            return static_cast<char>(0x80 + i);
    return '?';
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are enough here, since characterOf yields nothing above U+FFFD.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one character at `pos` and moves past it; malformed input yields
// U+FFFD and consumes one byte.
char32_t nextCharacter(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int extra = 0; // continuation bytes after the lead
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upward would pass U+10FFFF, so they
    // keep extra at 0 and are rejected.
    if (lead >= 0xC2 && lead < 0xE0)
        extra = 1;
    else if (lead >= 0xE0 && lead < 0xF0)
        extra = 2;
    else if (lead >= 0xF0 && lead < 0xF5)
        extra = 3;
    if (extra == 0 || pos + static_cast<std::size_t>(extra) > text.size())
        return kReplacement;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as E0 80 80 with the value 0 below 0x800, and surrogates.
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    // Moving on only after full success lets a failed sequence be retried from the byte after its
    // lead.
    pos += static_cast<std::size_t>(extra);
    return c;
}

} // namespace

std::string utf8ToWindows1251(std::string_view utf8) {
    std::string out;
    std::size_t pos = 0;
    while (pos < utf8.size())
        out += byteOf(nextCharacter(utf8, pos));
    return out;
}

std::string windows1251ToUtf8(std::string_view bytes) {
    std::string out;
    for (char byte : bytes)
        appendUtf8(out, characterOf(static_cast<unsigned char>(byte)));
    return out;
}
