// The recordings a search session plays: stamps from the start at the
// recording rate, speed steps and direction, holding while paused, and the
// end of the recorded range.
#include "tools/devsim/SearchFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using devsim::SearchFeed;

// The stamps one channel gets for `requests` requests (-1: no picture).
std::vector<std::int64_t> Stamps(SearchFeed& feed, int requests, int channel = 1) {
    std::vector<std::int64_t> out;
    for (int i = 0; i < requests; ++i) {
        std::int64_t s = -1;
        out.push_back(feed.Next(7, channel, &s) == SearchFeed::Step::Picture ? s : -1);
    }
    return out;
}

TEST(SearchFeed, PicturesAreStampedFromTheStartAtTheRecordingRate) {
    SearchFeed feed(2);
    feed.Start(7, 1000, 1003);  // 3 s at 2 a second: 6 pictures
    EXPECT_EQ(Stamps(feed, 7), (std::vector<std::int64_t>{1000, 1000, 1001, 1001, 1002, 1002, -1}));
    EXPECT_TRUE(feed.TakeRangeEnd(7));
    EXPECT_FALSE(feed.TakeRangeEnd(7));  // reported once
    // Each channel has its own place in the recording.
    EXPECT_EQ(Stamps(feed, 1, 2), (std::vector<std::int64_t>{1000}));
}

TEST(SearchFeed, SpeedAndDirectionMoveThePlace) {
    SearchFeed feed(2);
    feed.Start(7, 1000, 1010);
    EXPECT_EQ(Stamps(feed, 1), (std::vector<std::int64_t>{1000}));
    feed.SetSpeed(7, 4, true);
    EXPECT_EQ(Stamps(feed, 3), (std::vector<std::int64_t>{1000, 1002, 1004}));
    feed.SetSpeed(7, 2, false);
    EXPECT_EQ(Stamps(feed, 3), (std::vector<std::int64_t>{1006, 1005, 1004}));
    feed.SetSpeed(7, 0, false);  // a step of 0 counts as 1
    EXPECT_EQ(Stamps(feed, 1), (std::vector<std::int64_t>{1003}));
    // Backwards past the first recorded second is an end as well.
    feed.SetSpeed(7, 8, false);
    EXPECT_EQ(Stamps(feed, 2), (std::vector<std::int64_t>{1003, -1}));
    EXPECT_TRUE(feed.TakeRangeEnd(7));
}

TEST(SearchFeed, PauseHoldsRequestsUntilResumeOrEnd) {
    SearchFeed feed(25);
    feed.Start(7, 1000, 1001);
    feed.Pause(7, true);
    std::int64_t s = 0;
    EXPECT_EQ(feed.Next(7, 1, &s), SearchFeed::Step::Held);
    int woken = 0;
    feed.Hold(7, [&] { ++woken; });
    feed.Pause(7, true);
    EXPECT_EQ(woken, 0);
    feed.Pause(7, false);
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(feed.Next(7, 1, &s), SearchFeed::Step::Picture);
    feed.Pause(7, true);
    feed.Hold(7, [&] { ++woken; });
    feed.End(7);  // a stop wakes what waits, and nothing more comes
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(feed.Next(7, 1, &s), SearchFeed::Step::NotRunning);
    EXPECT_FALSE(feed.Running(7));
    EXPECT_EQ(feed.Next(8, 1, &s), SearchFeed::Step::NotRunning);
}

}  // namespace
