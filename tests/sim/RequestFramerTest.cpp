// Where requests end: by the function code's length, by silence, and never
// past the frame buffer.
#include "sim/RequestFramer.h"

#include <gtest/gtest.h>

namespace {
// Returns only the frames completed by a pushed byte; an unfinished rest stays in the framer for a
// later push or silence().
std::vector<RequestBytes> pushAll(RequestFramer& framer, const RequestBytes& bytes) {
    std::vector<RequestBytes> frames;
    for (std::uint8_t b : bytes)
        if (auto frame = framer.push(b))
            frames.push_back(*frame);
    return frames;
}

// `expected` is the full frame length including the CRC, 0 while the bytes so far cannot tell, or
// -1 for a function whose length is unknown. A 0x10 write takes 7 bytes of head, its data and 2 of
// CRC, so a byte count of 0x02 gives 11 and 0xF6 (246) gives 255.
struct LengthCase {
    RequestBytes head;
    int expected;
};

TEST(RequestFramer, LengthFollowsTheFunctionCode) {
    const LengthCase cases[] = {
        {{0x01}, 0},
        {{0x01, 0x03}, 8},
        {{0x01, 0x06}, 8},
        {{0x01, 0x40}, 4},
        {{0x01, 0x42}, 4},
        {{0x01, 0x10, 0x00, 0x05, 0x00, 0x01}, 0}, // byte count not yet in
        {{0x01, 0x10, 0x00, 0x05, 0x00, 0x01, 0x02}, 11},
        {{0x01, 0x10, 0x00, 0x05, 0x00, 0x7B, 0xF6}, 255},
        {{0x01, 0x07}, -1},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(RequestFramer::expectedLength(c.head.data(), static_cast<int>(c.head.size())), c.expected)
            << "function " << (c.head.size() > 1 ? c.head[1] : -1);
}

TEST(RequestFramer, BackToBackRequestsSplitAndSilenceEndsUnknownOnes) {
    RequestFramer framer;
    const RequestBytes state{0x01, 0x40, 0x01, 0xD0};
    const RequestBytes read{0x01, 0x03, 0x00, 0x10, 0x00, 0x01, 0x85, 0xCF};
    RequestBytes burst = state;
    burst.insert(burst.end(), read.begin(), read.end());
    burst.insert(burst.end(), {0x01, 0x07, 0xAA, 0xBB});
    const std::vector<RequestBytes> frames = pushAll(framer, burst);
    // The third request has an unknown function, so no byte can complete it and only the silence
    // hands it over.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], state);
    EXPECT_EQ(frames[1], read);
    EXPECT_EQ(framer.silence(), (RequestBytes{0x01, 0x07, 0xAA, 0xBB}));
    EXPECT_FALSE(framer.pending());
}

TEST(RequestFramer, ShortRequestAtSilenceIsDiscarded) {
    RequestFramer framer;
    EXPECT_TRUE(pushAll(framer, {0x01, 0x03, 0x00, 0x10}).empty());
    // Function 0x03 needs 8 bytes and only 4 came, so the rest is counted and thrown away; the
    // next request must start on an empty buffer.
    EXPECT_EQ(framer.silence(), std::nullopt);
    EXPECT_EQ(framer.incomplete(), 1);
    EXPECT_EQ(pushAll(framer, {0x01, 0x40, 0x01, 0xD0}).size(), 1u);
}

TEST(RequestFramer, OversizedRequestsAreDroppedUpToTheNextSilence) {
    // A write announcing 250 data bytes would not fit the 256-byte buffer.
    RequestFramer framer;
    RequestBytes huge{0x01, 0x10, 0x00, 0x00, 0x00, 0x7D, 0xFA};
    // 250 data bytes and 2 of CRC bring the request to 259 bytes.
    huge.resize(huge.size() + 252, 0x40);
    EXPECT_TRUE(pushAll(framer, huge).empty());
    EXPECT_EQ(framer.incomplete(), 1);
    EXPECT_EQ(framer.silence(), std::nullopt);
    // An endless stream of an unknown function is cut at the buffer's size.
    RequestBytes endless(600, 0x07);
    EXPECT_TRUE(pushAll(framer, endless).empty());
    // The 600 bytes would fill the buffer more than twice, yet the stream counts as one incomplete
    // request.
    EXPECT_EQ(framer.incomplete(), 2);
    EXPECT_EQ(framer.silence(), std::nullopt);
    // The silence before this ended the skipping, so a normal request is framed again.
    EXPECT_EQ(pushAll(framer, {0x01, 0x40, 0x01, 0xD0}).size(), 1u);
}
} // namespace
