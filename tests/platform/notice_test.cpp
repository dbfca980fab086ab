/*
 * Posts and sends notices to a QObject and checks their order, arguments, results and who frees
 * the attached block. Posted notices wait in Qt's event queue until a test calls sendPostedEvents,
 * while SendNotice hands back the receiver's answer directly. Receiver records what arrives and,
 * depending on a switch, takes the block or leaves it in the event; Tracked counts destructions,
 * so a leak or a double free shows as a wrong number.
 */
#include "platform/notice.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <thread>
#include <vector>

namespace {

// The counter is borrowed and must outlive the block, which may be destroyed as late as the
// receiver's own end.
struct Tracked final : platform::NoticeBlock {
    explicit Tracked(int* counter) : m_counter(counter) {}
    ~Tracked() override { ++*m_counter; }
    int* m_counter;
};

class Receiver : public QObject {
public:
    struct Seen {
        unsigned message;
        platform::WPARAM w;
        platform::LPARAM l;
    };
    std::vector<Seen> seen;
    bool takeBlocks = true;

    bool event(QEvent* e) override {
        if (auto* n = platform::AsNotice(e)) {
            seen.push_back({n->Message(), n->WParam(), n->LParam()});
            if (takeBlocks) {
                n->TakeBlock();  // freed here, as a receiver does
            }
            // The answer depends on the message, so 5000 gives 5001 and cannot be confused with
            // the 0 returned for a null receiver.
            n->SetResult(static_cast<platform::LRESULT>(n->Message()) + 1);
            return true;
        }
        return QObject::event(e);
    }
};

TEST(Notice, PostedNoticesArriveInOrderWithTheirArguments) {
    Receiver r;
    platform::PostNotice(&r, platform::WM_USER + 1103, 7, -3);
    platform::PostNotice(&r, platform::WM_USER + 1131, 8, 2);
    EXPECT_TRUE(r.seen.empty());
    QCoreApplication::sendPostedEvents(&r);
    ASSERT_EQ(r.seen.size(), 2u);
    // WM_USER is 1024, so 1024 + 1103 gives 2127, and 1024 + 1131 gives 2155 below.
    EXPECT_EQ(r.seen[0].message, 2127u);
    EXPECT_EQ(r.seen[0].w, 7u);
    EXPECT_EQ(r.seen[0].l, -3);
    EXPECT_EQ(r.seen[1].message, 2155u);
}

TEST(Notice, SentNoticeReturnsTheReceiversResult) {
    Receiver r;
    EXPECT_EQ(platform::SendNotice(&r, 5000, 1, 2), 5001);
    EXPECT_EQ(platform::SendNotice(nullptr, 5000, 1, 2), 0);
}

TEST(Notice, BlockIsFreedExactlyOnceWhetherTakenIgnoredOrUndelivered) {
    int freed = 0;
    {
        Receiver r;
        platform::PostNotice(&r, 1, 0, 0, std::make_unique<Tracked>(&freed));
        QCoreApplication::sendPostedEvents(&r);
        EXPECT_EQ(freed, 1);  // taken and freed by the receiver
        r.takeBlocks = false;
        platform::PostNotice(&r, 2, 0, 0, std::make_unique<Tracked>(&freed));
        QCoreApplication::sendPostedEvents(&r);
        EXPECT_EQ(freed, 2);  // ignored, freed with the event
        platform::PostNotice(&r, 3, 0, 0, std::make_unique<Tracked>(&freed));
    }  // receiver destroyed before delivery
    // QObject's destructor already dropped the pending event along with its block; pumping the
    // queue again shows that nothing is left to free twice.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(freed, 3);
    // Ownership passes to the call even when it refuses the notice, so the caller has nothing to
    // clean up.
    EXPECT_FALSE(platform::PostNotice(nullptr, 4, 0, 0, std::make_unique<Tracked>(&freed)));
    EXPECT_EQ(freed, 4);
}

TEST(Notice, ValueBlocksAreTakenOnlyAsTheirOwnType) {
    platform::NoticeEvent e(1, 0, 0, std::make_unique<platform::NoticeValue<int>>(42));
    // A request for the wrong type returns null and leaves the block in the event, where the right
    // type can still take it.
    EXPECT_EQ(e.TakeValue<double>(), nullptr);
    EXPECT_TRUE(e.HasBlock());
    auto v = e.TakeValue<int>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->value, 42);
    EXPECT_FALSE(e.HasBlock());
}

TEST(Notice, PostingFromAnotherThreadIsDeliveredOnTheReceiversThread) {
    Receiver r;
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) {
            platform::PostNotice(&r, 10, static_cast<platform::WPARAM>(i), 0);
        }
    });
    // After the join all 100 notices are queued, so a single pump delivers them, and `seen` is
    // touched by this thread alone and needs no lock.
    t.join();
    QCoreApplication::sendPostedEvents(&r);
    ASSERT_EQ(r.seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.seen[static_cast<size_t>(i)].w, static_cast<platform::WPARAM>(i));
    }
}

}  // namespace
