// The control ids of the 80 gateway entries, both ways.
#include "viewer/gateway/GateIds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// An id is 2501 + 20 * tab + channel, so tab 3, channel 2 gives 2501 + 60 + 2 = 2563. Sixteen of a
// tab's twenty numbers are used, which leaves 2517 to 2520 empty after tab 0.
TEST(GateIds, EachTabStartsTwentyIdsOnAndGapsBelongToNoEntry) {
    struct Case {
        int tab;
        int channel;
        int id;
    };
    const Case cases[] = {{0, 0, 2501}, {0, 15, 2516}, {1, 0, 2521}, {1, 15, 2536}, {2, 0, 2541},
                          {3, 2, 2563}, {3, 15, 2576}, {4, 0, 2581}, {4, 15, 2596}};
    for (const auto& c : cases) {
        EXPECT_EQ(gateid::ControlId(c.tab, c.channel), c.id);
        int tab = -1;
        int channel = -1;
        ASSERT_TRUE(gateid::FromControlId(c.id, &tab, &channel)) << c.id;
        EXPECT_EQ(tab, c.tab);
        EXPECT_EQ(channel, c.channel);
    }
    for (int id : {2500, 2517, 2518, 2519, 2520, 2537, 2577, 2597, 2600, 0, -1}) {
        int tab = -1;
        int channel = -1;
        EXPECT_FALSE(gateid::FromControlId(id, &tab, &channel)) << id;
        // A refused id must leave the caller's tab as it was, here the -1 set before the call.
        EXPECT_EQ(tab, -1);
    }
    // Every entry has its own id, and every id in range maps back.
    std::set<int> ids;
    for (int tab = 0; tab < gateid::kTabs; ++tab) {
        for (int channel = 0; channel < gateid::kChannels; ++channel) {
            ids.insert(gateid::ControlId(tab, channel));
        }
    }
    EXPECT_EQ(ids.size(), 80u);
    int mapped = 0;
    // The scan starts below 2501 and runs past 2596, so an id wrongly accepted outside the block
    // would push the count over 80.
    for (int id = 2400; id < 2700; ++id) {
        int tab = 0;
        int channel = 0;
        if (gateid::FromControlId(id, &tab, &channel)) {
            ++mapped;
            EXPECT_EQ(gateid::ControlId(tab, channel), id);
        }
    }
    EXPECT_EQ(mapped, 80);
}

}  // namespace
