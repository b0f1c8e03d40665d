// Growth, failure and ownership of the sample store.
#include "scope/OscillogramBuffer.h"
#include "scope/ScopeTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <vector>

namespace {

// The pattern lets expectSamples recompute a sample from its index. Long runs wrap in 16 bits: i =
// 4824 gives 32768, stored as -32768, and the same cast on both sides keeps them equal.
void fill(OscillogramBuffer& buffer, int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(buffer.push(static_cast<std::int16_t>(i * 7 - 1000)));
}

void expectSamples(const OscillogramBuffer& buffer, int count) {
    ASSERT_EQ(buffer.size(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(buffer.at(i), static_cast<std::int16_t>(i * 7 - 1000)) << "sample " << i;
}

// Behaves like realloc out of memory: it returns null and leaves the old block alone.
void* failingReallocate(void*, std::size_t) { return nullptr; }

// Restores the allocator even when an assertion leaves the test early.
struct FailingAllocation {
    FailingAllocation() { setSampleReallocate(&failingReallocate); }
    // Passing null selects the default allocator again.
    ~FailingAllocation() { setSampleReallocate(nullptr); }
};

TEST(OscillogramBuffer, CapacityStartsAt256AndDoublesKeepingEverySample) {
    const struct {
        int pushes;
        int capacity;
    } cases[] = {{0, 0}, {1, 256}, {256, 256}, {257, 512}, {512, 512}, {513, 1024}, {864000, 1048576}};
    for (const auto& c : cases) {
        OscillogramBuffer buffer;
        fill(buffer, c.pushes);
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.pushes << " pushes";
        expectSamples(buffer, c.pushes);
        // Reading past the end yields 0 instead of failing, also on an empty buffer and far beyond
        // the capacity.
        EXPECT_EQ(buffer.at(c.pushes), 0);
        EXPECT_EQ(buffer.at(c.pushes + 100000), 0);
    }
}

TEST(OscillogramBuffer, ClearReleasesStorageAndGrowthStartsOver) {
    OscillogramBuffer buffer;
    fill(buffer, 300);
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.capacity(), 0);
    // The storage itself is given up, not just the count, so the next push allocates 256 again
    // instead of reusing 512.
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.at(0), 0);
    fill(buffer, 1);
    EXPECT_EQ(buffer.capacity(), 256);
}

TEST(OscillogramBuffer, FailedGrowthDropsTheSampleAndKeepsTheStoredOnes) {
    OscillogramBuffer buffer;
    {
        // The inner scope ends the failure before fill needs the allocator.
        FailingAllocation failing;
        EXPECT_FALSE(buffer.push(1));
        EXPECT_EQ(buffer.size(), 0);
        EXPECT_EQ(buffer.capacity(), 0);
    }
    fill(buffer, 256);
    {
        FailingAllocation failing;
        // The buffer is full at 256, so this push is the first that has to grow.
        EXPECT_FALSE(buffer.push(static_cast<std::int16_t>(256 * 7 - 1000)));
        EXPECT_EQ(buffer.capacity(), 256);
        expectSamples(buffer, 256);
    }
    // Acquisition goes on once storage is available again.
    EXPECT_TRUE(buffer.push(static_cast<std::int16_t>(256 * 7 - 1000)));
    EXPECT_EQ(buffer.capacity(), 512);
    expectSamples(buffer, 257);
}

TEST(OscillogramBuffer, AppendGrowsAndFailsExactlyAsRepeatedPushes) {
    std::vector<std::int16_t> samples(1500);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i) * 7 - 1000);
    const struct {
        // Append ends at the capacity that single pushes would reach: 100 + 1400 is 1500 samples,
        // which passes 256, 512 and 1024 and stops at 2048.
        int before, appended, capacity;
    } cases[] = {{0, 0, 0}, {0, 1, 256}, {0, 256, 256}, {0, 257, 512}, {255, 2, 512}, {100, 1400, 2048}};
    for (const auto& c : cases) {
        OscillogramBuffer buffer;
        fill(buffer, c.before);
        ASSERT_TRUE(buffer.append(
            std::span(samples).subspan(static_cast<std::size_t>(c.before), static_cast<std::size_t>(c.appended))));
        EXPECT_EQ(buffer.capacity(), c.capacity) << c.before << " + " << c.appended;
        expectSamples(buffer, c.before + c.appended);
    }

    OscillogramBuffer buffer;
    fill(buffer, 200);
    // Installed after the fill, which already holds 256 places. Of the 100 samples appended to
    // 200, 56 fit before growth fails.
    FailingAllocation failing;
    EXPECT_FALSE(buffer.append(std::span(samples).subspan(200, 100)));
    EXPECT_EQ(buffer.capacity(), 256);
    expectSamples(buffer, 256); // the samples that fitted are kept
}

TEST(OscillogramBuffer, CopiesAreIndependentAndMovesHandOverTheStorage) {
    OscillogramBuffer original;
    fill(original, 10);
    OscillogramBuffer copy = original;
    copy.push(5);
    EXPECT_EQ(copy.size(), 11);
    expectSamples(original, 10);

    // Taken before the move, so an equal pointer afterwards proves that no samples were copied.
    const std::int16_t* storage = original.data();
    OscillogramBuffer moved = std::move(original);
    EXPECT_EQ(moved.data(), storage);
    expectSamples(moved, 10);
    // The target still holds its own 11 samples here, which the move has to replace.
    copy = std::move(moved);
    expectSamples(copy, 10);
}

TEST(ScopeTrace, PushStoresOnlyWhileEnabled) {
    ScopeTrace trace;
    EXPECT_FALSE(trace.push(10));
    EXPECT_EQ(trace.buffer.size(), 0);
    trace.enabled = true;
    // Disabling later refuses new samples but keeps this one.
    EXPECT_TRUE(trace.push(10));
    trace.enabled = false;
    EXPECT_FALSE(trace.push(11));
    EXPECT_EQ(trace.buffer.size(), 1);
}

} // namespace
