// The single-byte code page of the file's units field.
#include "scope/Windows1251.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Windows1251, EveryDefinedByteSurvivesARoundTripAsADistinctCharacter) {
    std::set<std::string> seen;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x98)
            continue;
        const std::string one(1, static_cast<char>(byte));
        const std::string utf8 = windows1251ToUtf8(one);
        EXPECT_TRUE(seen.insert(utf8).second) << "byte " << byte;
        EXPECT_EQ(utf8ToWindows1251(utf8), one) << "byte " << byte;
    }
    EXPECT_EQ(windows1251ToUtf8("\x98"), "\uFFFD");
    EXPECT_EQ(utf8ToWindows1251("\uFFFD"), "?");
}

TEST(Windows1251, KnownCharacters) {
    EXPECT_EQ(windows1251ToUtf8("\xC0\xDF\xE0\xFF"), "АЯая");
    EXPECT_EQ(windows1251ToUtf8("\xA8\xB8\xB9\xB0\xB5\x88\x96"), "Ёё№°µ€–");
    EXPECT_EQ(utf8ToWindows1251("Ток фазы A"), "\xD2\xEE\xEA \xF4\xE0\xE7\xFB A");
}

TEST(Windows1251, MalformedOrForeignTextBecomesQuestionMarks) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"\x80", "?"}, // lone continuation byte
        {"\xD0", "?"}, // cut sequence
        {"\xD0"
         "A",
         "?A"},                       // lead byte without its continuation
        {"\xC0\x80", "??"},           // overlong NUL
        {"\xED\xA0\x80", "???"},      // surrogate
        {"\xF5\x80\x80\x80", "????"}, // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "?"},    // one character outside the code page
        {"日本", "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToWindows1251(c.utf8), c.bytes) << c.bytes;
}

} // namespace
