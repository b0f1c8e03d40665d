// A device's values against a parameter file's.
#include "model/ParameterComparison.h"

#include <gtest/gtest.h>

TEST(ParameterComparison, DifferingRowsAndWhatMayBeWritten) {
    DeviceValues values;
    for (ParameterState& state : values.parameterStates)
        state.status = ParameterStatus::Read;
    ParameterValues file{};
    file[8] = 0x55;  // reserved: never compared
    file[17] = 0x9C; // -100: the signed row's lower limit, writable
    file[66] = 200;  // П47 is 1..60: differs, not writable
    values.parameterValues[40] = 3;
    values.parameterValues[41] = 5; // П2B, both sides 5, but its last write failed
    file[41] = 5;
    values.parameterStates[41] = {ParameterStatus::WriteFailed, ParameterFailure::NoReply};
    values.parameterValues[42] = 6; // equal and fine
    file[42] = 6;
    values.parameterStates[43] = {ParameterStatus::ReadFailed, ParameterFailure::BadReply}; // П2D: not known
    values.parameterStates[44] = {}; // П2E, never read: its placeholder 0 matches nothing

    const std::vector<ParameterDifference> differences = compareWithFile(values, file);
    ASSERT_EQ(differences.size(), 6u);
    EXPECT_EQ(differences[0].row, 17);
    EXPECT_TRUE(differences[0].writable);
    EXPECT_EQ(differences[1].row, 40);
    EXPECT_EQ(differences[1].deviceValue, 3);
    EXPECT_EQ(differences[1].fileValue, 0);
    EXPECT_TRUE(differences[1].writable);
    EXPECT_EQ(differences[2].row, 41);
    EXPECT_TRUE(differences[2].writable);
    EXPECT_EQ(differences[3].row, 43);
    EXPECT_EQ(differences[4].row, 44);
    EXPECT_TRUE(differences[4].writable);
    EXPECT_EQ(differences[5].row, 66);
    EXPECT_FALSE(differences[5].writable);
    EXPECT_EQ(differenceIdentifiers(differences), "П13, П2A, П2B, П2D, П2E, П47");

    file[17] = 0x9B; // -101: below the range
    EXPECT_FALSE(compareWithFile(values, file)[0].writable);
    EXPECT_EQ(compareWithFile(values, values.parameterValues).size(), 3u); // the failed and the unread
}
