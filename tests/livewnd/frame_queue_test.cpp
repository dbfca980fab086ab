/*
 * Checks that a frame buffer must be freed before it can be allocated again, and that the queue
 * owns its buffers, hands them out in arrival order and grows its capacity in bounded steps.
 */
#include "livewnd/stream/CFrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::unique_ptr<CFrameBuf> Frame(unsigned size, std::uint8_t mark) {
    auto f = std::make_unique<CFrameBuf>();
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(f->Alloc(size));
    f->m_pData[0] = mark;
    return f;
}

TEST(CFrameBufTest, AllocZeroesAndRefusesASecondAlloc) {
    CFrameBuf f;
    ASSERT_TRUE(f.Alloc(64));
    EXPECT_EQ(f.m_nSize, 64u);
    for (unsigned i = 0; i < 64; ++i) {
        ASSERT_EQ(f.m_pData[i], 0);
    }
    EXPECT_FALSE(f.Alloc(8));
    EXPECT_EQ(f.m_nSize, 64u);
    f.Free();
    EXPECT_EQ(f.m_pData, nullptr);
    EXPECT_EQ(f.m_nSize, 0u);
    EXPECT_TRUE(f.Alloc(8));
}

TEST(CFrameQueueTest, GrowsByAnEighthBetweenFourAnd1024) {
    CFrameQueue q;
    std::vector<int> capacities;
    for (int i = 0; i < 46; ++i) {
        q.Add(Frame(1, 0));
        if (capacities.empty() || capacities.back() != q.GetCapacity()) {
            capacities.push_back(q.GetCapacity());
        }
    }
    // The step is size / 8, at least 4: at 32 queued it is 4, at 40 it is 5, giving 45 and then
    // 50.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50}));

    // Far up the step stops at 1024.
    CFrameQueue big;
    int last = 0;
    int step = 0;
    for (int i = 0; i < 10000; ++i) {
        big.Add(Frame(1, 0));
        if (big.GetCapacity() != last) {
            step = big.GetCapacity() - last;
            last = big.GetCapacity();
        }
    }
    EXPECT_EQ(step, 1024);
}

TEST(CFrameQueueTest, KeepsArrivalOrderAndEmptiesCompletely) {
    CFrameQueue q;
    for (std::uint8_t i = 1; i <= 5; ++i) {
        q.Add(Frame(4, i));
    }
    EXPECT_EQ(q.RemoveHead()->m_pData[0], 1);
    // With 1 gone the queue holds 2, 3, 4, 5, so index 3 is the tail.
    EXPECT_EQ(q.RemoveAt(3)->m_pData[0], 5);
    EXPECT_EQ(q.GetAt(0)->m_pData[0], 2);
    EXPECT_EQ(q.GetAt(2)->m_pData[0], 4);
    EXPECT_EQ(q.GetAt(3), nullptr);
    EXPECT_EQ(q.RemoveAt(7), nullptr);
    q.RemoveAll();
    EXPECT_EQ(q.GetSize(), 0);
    EXPECT_EQ(q.GetCapacity(), 0);
    EXPECT_EQ(q.RemoveHead(), nullptr);
}

}  // namespace
