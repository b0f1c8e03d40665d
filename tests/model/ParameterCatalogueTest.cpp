/*
 * Checks that the catalogue's tables and lookups agree with each other. Parameter numbers,
 * catalogue rows, groups and live values refer to one another by index, so a row moved in one
 * table can silently break another. The tests walk the tables from end to end and compare them
 * with lists written out here, then try indexes just outside the ranges. Lookups are compared by
 * address, which proves that they point into the shared tables.
 */
#include "model/ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Written out by hand rather than derived from the catalogue, so that the tests have something
// independent to compare with. A change to the set of reserved rows must be made here too.
const std::vector<int> kReservedRows = {8, 9, 10, 11, 12, 13, 29, 33, 65};

bool isReserved(int row) { return std::find(kReservedRows.begin(), kReservedRows.end(), row) != kReservedRows.end(); }

// Works on bytes. In UTF-8 a Cyrillic letter consists of bytes from 0x80 up, which never fall in
// these ranges, so only true Latin letters are found, even where they look like Cyrillic ones.
bool hasAsciiLetter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}
} // namespace

TEST(ParameterCatalogue, NumberToRowInvertsTheRowNumbers) {
    ASSERT_EQ(ParameterCatalogue().size(), 105u);
    // Going from number to row and back must return the same number. A row has a single number, so
    // no two numbers can share a row, and 105 numbers over 105 rows leave none out.
    for (int number = 0; number < kParameterCount; ++number) {
        // Stops the test before a bad entry is used as an index on the next line.
        ASSERT_LT(numberToRow[number], kParameterCount);
        EXPECT_EQ(catalogueRow(numberToRow[number]).number, number) << "number " << number;
    }
    struct Case {
        int number;
        int row;
    };
    // The pairs mostly sit where the order breaks: 0x0D is row 13, 0x0E jumps to row 92, and 0x10
    // carries on at row 14.
    for (const Case c : {Case{0x00, 0}, Case{0x0D, 13}, Case{0x0E, 92}, Case{0x0F, 93}, Case{0x10, 14}, Case{0x2F, 45},
                         Case{0x30, 94}, Case{0x33, 46}, Case{0x56, 81}, Case{0x57, 97}, Case{0x58, 82}, Case{0x61, 91},
                         Case{0x62, 98}, Case{0x68, 104}})
        EXPECT_EQ(numberToRow[c.number], c.row) << "number " << c.number;
}

TEST(ParameterCatalogue, GeneralGroupCollectsTheRemainingNumbersInRowOrder) {
    const std::vector<int> expected = {0x0E, 0x0F, 0x30, 0x31, 0x32, 0x57, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68};
    std::vector<int> numbers;
    // The loop ends at the null pointer returned past the last member, so comparing the lists also
    // checks the group's length.
    for (int position = 0; const ParameterDescriptor* row = groupMember(9, position); ++position)
        numbers.push_back(row->number);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(liveValueCount(9), 0);
    EXPECT_EQ(groupLiveValue(9, 0), nullptr);
}

TEST(ParameterCatalogue, GroupsOutsideZeroToNineAreEmpty) {
    for (int group : {-1, 10, 11, 255}) {
        EXPECT_EQ(groupParameterCount(group), 0) << group;
        EXPECT_EQ(liveValueCount(group), 0) << group;
        // -1 stands for no first live value, since 0 is a valid index.
        EXPECT_EQ(groupFirstLiveValue(group), -1) << group;
        EXPECT_EQ(groupMember(group, 0), nullptr) << group;
        EXPECT_EQ(groupLiveValue(group, 0), nullptr) << group;
    }
}

TEST(ParameterCatalogue, MembersStopAtTheGroupEnd) {
    for (int group = 0; group < kGroupCount; ++group) {
        const int count = groupParameterCount(group);
        // Must hold before count - 1 is used as a position below.
        ASSERT_GT(count, 0);
        EXPECT_EQ(groupMember(group, 0), &catalogueRow(groupFirstRow(group)));
        EXPECT_EQ(groupMember(group, count - 1), &catalogueRow(groupFirstRow(group) + count - 1));
        EXPECT_EQ(groupMember(group, count), nullptr);
        EXPECT_EQ(groupMember(group, -1), nullptr);
        const int live = liveValueCount(group);
        // Group 9 has no live values, so there is no last one to look up; the null check after
        // this block then covers position 0.
        if (live > 0) {
            EXPECT_EQ(groupLiveValue(group, live - 1), &LiveValueTable()[groupFirstLiveValue(group) + live - 1]);
        }
        EXPECT_EQ(groupLiveValue(group, live), nullptr);
    }
}

// 89 rows lie in groups; the 16 outside are the reserved rows and the
// automatic-restart settings, rows 75..81.
TEST(ParameterCatalogue, OnlyReservedAndRestartRowsLieOutsideTheGroups) {
    for (int row = 0; row < kParameterCount; ++row) {
        const bool outside = isReserved(row) || (row >= 75 && row <= 81);
        const int group = rowGroup(row);
        EXPECT_EQ(group < 0, outside) << "row " << row;
        if (group >= 0) {
            // A group is one unbroken run of rows, so the position is the row minus the group's
            // first row.
            EXPECT_EQ(groupMember(group, row - groupFirstRow(group)), &catalogueRow(row)) << "row " << row;
        }
    }
}

TEST(ParameterCatalogue, ReservedRowsAreSkippedByBothBulkTransfers) {
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        const bool reservedName = std::string(p.name) == "Зарезервировано";
        EXPECT_EQ(reservedName, isReserved(row)) << "row " << row;
        if (isReserved(row)) {
            EXPECT_EQ(p.flags, 0x02) << "row " << row;
            EXPECT_EQ(p.maximum, 0) << "row " << row;
        }
    }
    // Same name as their neighbour, but live settings: read and written.
    EXPECT_STREQ(catalogueRow(86).name, catalogueRow(87).name);
    // A nonzero maximum is what sets this row apart from the reserved ones, whose maximum is 0.
    EXPECT_NE(catalogueRow(87).maximum, 0);
    EXPECT_TRUE(catalogueRow(87).flags & BulkWriteFlag);
    // Read by the bulk read, never written by the bulk write.
    for (int row : {1, 2}) {
        EXPECT_NE(catalogueRow(row).maximum, 0);
        EXPECT_FALSE(catalogueRow(row).flags & BulkWriteFlag);
    }
}

TEST(ParameterCatalogue, SignedLimitsAreTwosComplementBytes) {
    const ParameterDescriptor& offset = catalogueRow(17);
    EXPECT_EQ(offset.number, 0x13);
    EXPECT_TRUE(offset.flags & SignedFlag);
    // As plain bytes the minimum, 156, is larger than the maximum, 100. Limits of a signed row
    // must therefore go through descriptorValue before they are compared.
    EXPECT_EQ(offset.minimum, 0x9C);
    EXPECT_EQ(offset.maximum, 0x64);
    EXPECT_EQ(descriptorValue(offset, offset.minimum), -100);
    EXPECT_EQ(descriptorValue(offset, offset.maximum), 100);
    // The same byte read without the sign flag.
    EXPECT_EQ(descriptorValue(catalogueRow(14), 0x9C), 156);
}

TEST(ParameterCatalogue, LatinLettersOnlyWhereTheNamesCarryThem) {
    // Guards against look-alike letters: a Latin A typed into a Cyrillic name looks right on
    // screen but no longer equals the Cyrillic text.
    for (int row = 0; row < kParameterCount; ++row)
        EXPECT_EQ(hasAsciiLetter(catalogueRow(row).name), row == 99) << "row " << row;
    EXPECT_NE(std::string(catalogueRow(99).name).find("FLASH"), std::string::npos);
    for (const ParameterGroup& group : parameterGroups())
        EXPECT_FALSE(hasAsciiLetter(group.title)) << group.title;

    // Inputs A, B, C and phase B end in a Latin letter; phases А and С in a Cyrillic one.
    const std::vector<int> latinRows = {2, 3, 4, 14};
    for (int row = 0; row < kLiveValueCount; ++row) {
        const std::string name = LiveValueTable()[row].name;
        const bool latin = std::find(latinRows.begin(), latinRows.end(), row) != latinRows.end();
        EXPECT_EQ(hasAsciiLetter(name), latin) << name;
    }
    EXPECT_EQ(std::string(LiveValueTable()[14].name).back(), 'B');
    // The letter is spelled as an escape so that the expected text cannot itself hold the
    // look-alike. It takes two bytes in UTF-8, so the whole name is compared rather than its last
    // char.
    EXPECT_EQ(std::string(LiveValueTable()[13].name), "Состояние фазы \u0410");
    EXPECT_EQ(std::string(LiveValueTable()[15].name), "Состояние фазы \u0421");
}

TEST(ParameterCatalogue, OnlyAnalogLiveValuesCarryAUnit) {
    for (const LiveValueDescriptor& live : LiveValueTable()) {
        const bool analog = live.kind == LiveValueKind::AnalogPercent;
        EXPECT_EQ(std::string(live.unit), analog ? "%" : "") << live.name;
        // The bounds are the sizes of the two sources, 32 analog words and 256 state bytes, so no
        // entry can read past them.
        EXPECT_LT(live.sourceIndex, analog ? 32 : 256) << live.name;
    }
}
