// Auto-reset events and waiting for any of them.
#include "platform/EventWait.h"

#include "DescriptorLimit.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
// The result is the event's position in the list. With the last two set, the first wait takes 1
// and leaves 2 for the next; the third finds nothing, although that event was set twice.
TEST(EventWait, ASatisfiedWaitClearsOnlyTheLowestSignalledEvent) {
    AutoResetEvent first, second, third;
    second.set();
    third.set();
    third.set(); // setting twice is still one signal
    EXPECT_EQ(waitForAny({&first, &second, &third}, 0), 1);
    EXPECT_EQ(waitForAny({&first, &second, &third}, 0), 2);
    EXPECT_EQ(waitForAny({&first, &second, &third}, 0), kWaitTimedOut);
}

TEST(EventWait, ResetClearsAndTimeOutWaitsTheFullTime) {
    AutoResetEvent event;
    event.set();
    event.reset();
    const auto start = WaitClock::now();
    EXPECT_EQ(waitForAny({&event}, 15), kWaitTimedOut);
    // Only a lower bound is checked, since a busy machine may wake the thread late.
    EXPECT_GE(WaitClock::now() - start, std::chrono::milliseconds(15));
}

TEST(EventWait, AnotherThreadsSetEndsAWaitWithoutLimit) {
    AutoResetEvent idle, wake;
    int written = 0;
    std::thread setter([&] {
        written = 42; // published by the set below
        // Gives the main thread time to be blocked already when the signal comes. The other event
        // is never set, so the result must be 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wake.set();
    });
    EXPECT_EQ(waitForAny({&idle, &wake}, kWaitForever), 1);
    EXPECT_EQ(written, 42);
    setter.join();
}

TEST(EventWait, DescriptorInputEndsTheWaitButEventsComeFirst) {
    AutoResetEvent stop, data;
    const auto soon = WaitClock::now() + std::chrono::milliseconds(20);
    data.set();
    // The event's own descriptor plays the part of a serial line: it is readable while the event
    // is set. As the event is not in the list, the wait does not clear it.
    EventOrFdWait woken = waitForAnyOrFdUntil({&stop}, data.fd(), soon);
    EXPECT_EQ(woken.event, kWaitTimedOut);
    EXPECT_NE(woken.fdEvents, 0);
    EXPECT_FALSE(woken.timedOut());

    stop.set();
    // Both are ready now, and the event wins over the descriptor.
    woken = waitForAnyOrFdUntil({&stop}, data.fd(), soon);
    EXPECT_EQ(woken.event, 0);
    data.reset();
    EXPECT_TRUE(waitForAnyOrFdUntil({&stop}, data.fd(), WaitClock::now()).timedOut());
}
TEST(EventWait, AFailingPollEndsTheWaitAsAFailureAndSleepsKeepTheirLength) {
    AutoResetEvent first, second;
    // With a limit of 0, polling even one descriptor fails. The events are made before it, because
    // opening a descriptor under this limit would fail too.
    DescriptorLimit limit(0);
    ASSERT_TRUE(limit.applied());
    // Without limit: taken for a time-out, the wait would return; taken for
    // success, it would wait forever.
    EXPECT_EQ(waitForAny({&first, &second}, kWaitForever), kWaitFailed);
    EXPECT_TRUE(waitForAnyOrFdUntil({&first}, second.fd(), WaitClock::time_point::max()).failed());

    const auto start = WaitClock::now();
    EXPECT_FALSE(sleepUnlessSet(first, 30));
    EXPECT_GE(WaitClock::now() - start, std::chrono::milliseconds(30));
    first.set();
    EXPECT_TRUE(sleepUnlessSet(first, kWaitForever));
    // The sleep above has consumed the first event, so nothing is signalled here; once the second
    // is set, its position is returned.
    EXPECT_EQ(afterFailedWait({&first, &second}), kWaitTimedOut);
    second.set();
    EXPECT_EQ(afterFailedWait({&first, &second}), 1);

    limit.restore();
    // Set anew because the call before took the signal; the ordinary wait must work again under
    // the old limit.
    second.set();
    EXPECT_EQ(waitForAny({&first, &second}, 0), 1);
}
} // namespace
