// When a kind of wait stops polling before it sleeps, and when it polls again.
#include "Spin.h"

#include <gtest/gtest.h>

namespace {

// Waits that sleep at once before the next one that polls.
int skippedPolls(gpusim::PollRecord& record) {
    int skipped = 0;
    while (!record.worthPolling()) ++skipped;
    return skipped;
}

// After each poll that runs out, twice as many waits skip theirs, up to the most; a poll
// that is met brings polling back for every wait.
TEST(PollRecord, SkipsMoreWaitsAfterEachMissAndNoneAfterAHit) {
    gpusim::PollRecord record;
    EXPECT_EQ(skippedPolls(record), 0);
    for (int expected : {1, 2, 4, 8, 16, 16}) {
        record.polled(false);
        EXPECT_EQ(skippedPolls(record), expected);
    }
    record.polled(true);
    EXPECT_EQ(skippedPolls(record), 0);
    EXPECT_EQ(skippedPolls(record), 0);
    record.polled(false);
    EXPECT_EQ(skippedPolls(record), 1);
}

// spinUntil with a record: what is already done is never a miss, nor is a poll ended
// because the peer was not running; a poll that runs out makes the next wait skip its
// poll without calling done() again.
TEST(PollRecord, SpinUntilKeepsTheRecord) {
    gpusim::PollRecord record;
    EXPECT_TRUE(gpusim::spinUntil(record, [] { return true; }, 1, [] { return true; }));
    EXPECT_FALSE(gpusim::spinUntil(record, [] { return false; }, 1e6, [] { return false; }));
    EXPECT_EQ(skippedPolls(record), 0);
    EXPECT_FALSE(gpusim::spinUntil(record, [] { return false; }, 1, [] { return true; }));
    int polls = 0;
    EXPECT_FALSE(gpusim::spinUntil(record, [&] { return ++polls > 1; }, 1000, [] { return true; }));
    EXPECT_EQ(polls, 1);  // checked once, then slept at once
    EXPECT_TRUE(gpusim::spinUntil(record, [&] { return ++polls > 1; }, 1000, [] { return true; }));
}

}  // namespace
