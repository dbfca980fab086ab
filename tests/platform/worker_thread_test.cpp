#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::ThreadMessage;
using platform::WorkerThread;
using namespace std::chrono_literals;

constexpr unsigned kFrame = platform::WM_USER + 1170;
constexpr unsigned kClose = platform::WM_USER + 1171;

// Counts its destructions, so a test sees a block freed exactly once.
struct CountedBlock final : platform::NoticeBlock {
    CountedBlock(std::atomic<int>* freed, int value) : m_freed(freed), value(value) {}
    ~CountedBlock() override { ++*m_freed; }
    std::atomic<int>* m_freed;
    int value;
};

std::unique_ptr<platform::NoticeBlock> Block(std::atomic<int>* freed, int value) {
    return std::make_unique<CountedBlock>(freed, value);
}

TEST(WorkerThread, HandlesMessagesInOrderIncludingThosePostedBeforeStart) {
    auto worker = std::make_shared<WorkerThread>();
    std::vector<int> seen;  // written on the worker, read after Join
    std::thread::id handlerThread;
    worker->SetHandler(kFrame, [&](ThreadMessage& m) {
        handlerThread = std::this_thread::get_id();
        auto* b = dynamic_cast<CountedBlock*>(m.block.get());
        seen.push_back(static_cast<int>(m.wParam) * 100 + static_cast<int>(m.lParam) +
                       (b != nullptr ? b->value * 10 : 0));
    });
    std::atomic<int> freed{0};
    ASSERT_TRUE(worker->Post(kFrame, 1, 2, Block(&freed, 3)));  // before the thread exists
    EXPECT_EQ(worker->PendingCount(), 1u);
    ASSERT_TRUE(worker->Start());
    EXPECT_FALSE(worker->Start());
    // The running thread's handlers are fixed.
    worker->SetHandler(kFrame, [&](ThreadMessage&) { seen.push_back(-1); });
    ASSERT_TRUE(worker->Post(kFrame, 4, 5));
    std::unique_ptr<platform::NoticeBlock> last = Block(&freed, 8);
    ASSERT_TRUE(worker->TryPost(kFrame, 6, 7, last));
    EXPECT_EQ(last, nullptr);
    worker->Stop(WorkerThread::StopMode::AfterQueue);
    worker->Join();
    EXPECT_TRUE(worker->HasEnded());
    EXPECT_EQ(seen, (std::vector<int>{132, 405, 687}));
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(freed.load(), 2);  // left by the handler, freed after it
}

TEST(WorkerThread, PostAfterTheThreadEndedFailsAndEveryBlockIsFreedOnce) {
    std::atomic<int> freed{0};
    std::atomic<int> handled{0};
    std::unique_ptr<platform::NoticeBlock> taken;
    {
        auto worker = std::make_shared<WorkerThread>();
        worker->SetHandler(kFrame, [&](ThreadMessage& m) {
            ++handled;
            if (m.wParam == 1) {
                taken = std::move(m.block);  // a handler may keep a block
            }
        });
        // The close handler ends its own thread, as the recording writer does.
        worker->SetHandler(kClose,
                           [&](ThreadMessage&) { worker->Stop(WorkerThread::StopMode::Now); });
        ASSERT_TRUE(worker->Start());
        ASSERT_TRUE(worker->Post(kFrame, 1, 0, Block(&freed, 0)));
        ASSERT_TRUE(worker->Post(kFrame, 2, 0, Block(&freed, 0)));
        ASSERT_TRUE(worker->Post(kClose));
        worker->Join();
        EXPECT_TRUE(worker->HasEnded());
        EXPECT_FALSE(worker->Post(kFrame, 3, 0, Block(&freed, 0)));
        EXPECT_EQ(handled.load(), 2);
        EXPECT_EQ(freed.load(), 2);  // the second and the refused one
        // TryPost leaves a refused block with the caller.
        std::unique_ptr<platform::NoticeBlock> kept = Block(&freed, 0);
        EXPECT_FALSE(worker->TryPost(kFrame, 4, 0, kept));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(freed.load(), 2);
        kept.reset();
        EXPECT_EQ(freed.load(), 3);
        // The kept block belongs to the handler's owner.
        taken.reset();
        EXPECT_EQ(freed.load(), 4);
    }
    EXPECT_EQ(freed.load(), 4);
}

TEST(WorkerThread, StopNowDropsQueuedMessagesAndFreesTheirBlocks) {
    std::atomic<int> freed{0};
    std::atomic<int> handled{0};
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto worker = std::make_shared<WorkerThread>();
    worker->SetHandler(kFrame, [&](ThreadMessage& m) {
        if (handled++ == 0) {
            entered.set_value();
            released.wait();  // hold the thread inside the first message
        }
        m.block.reset();
    });
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(worker->Post(kFrame, 0, 0, Block(&freed, 0)));
    entered.get_future().wait();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(worker->Post(kFrame, 0, 0, Block(&freed, i)));
    }
    worker->Stop(WorkerThread::StopMode::Now);
    EXPECT_FALSE(worker->Post(kFrame, 0, 0, Block(&freed, 9)));
    EXPECT_EQ(freed.load(), 6);  // five dropped, one refused; the first is in use
    release.set_value();
    worker->Join();
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(freed.load(), 7);
}

TEST(WorkerThread, FailedInitEndsTheThreadAndRunsTheExitHook) {
    std::atomic<int> freed{0};
    std::atomic<int> handled{0};
    std::atomic<int> exits{0};
    WorkerThread worker;
    worker.SetInitHook([] { return false; });
    worker.SetExitHook([&] { ++exits; });
    worker.SetHandler(kFrame, [&](ThreadMessage&) { ++handled; });
    ASSERT_TRUE(worker.Post(kFrame, 0, 0, Block(&freed, 0)));
    ASSERT_TRUE(worker.Start());
    worker.Join();
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_EQ(handled.load(), 0);
    EXPECT_EQ(exits.load(), 1);
    EXPECT_EQ(freed.load(), 1);
    EXPECT_FALSE(worker.Post(kFrame, 0, 0, Block(&freed, 0)));
    EXPECT_EQ(freed.load(), 2);
}

TEST(WorkerThread, InitRunsOnTheWorkerBeforeAnyMessageAndUnhandledMessagesAreDropped) {
    std::atomic<int> freed{0};
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const char* s) {
        std::lock_guard<std::mutex> lock(m);
        order.emplace_back(s);
    };
    WorkerThread worker;
    worker.SetInitHook([&] {
        EXPECT_TRUE(worker.IsWorkerThread());
        note("init");
        return true;
    });
    worker.SetExitHook([&] { note("exit"); });
    worker.SetHandler(kFrame, [&](ThreadMessage&) { note("frame"); });
    ASSERT_TRUE(worker.Post(platform::WM_USER + 1, 0, 0, Block(&freed, 0)));  // no handler
    ASSERT_TRUE(worker.Post(kFrame));
    EXPECT_FALSE(worker.IsWorkerThread());
    ASSERT_TRUE(worker.Start());
    worker.Stop(WorkerThread::StopMode::AfterQueue);
    worker.Join();
    EXPECT_EQ(order, (std::vector<std::string>{"init", "frame", "exit"}));
    EXPECT_EQ(freed.load(), 1);
}

TEST(WorkerThread, StartAfterStopFailsAndEndsTheQueueAsIfTheThreadHadRun) {
    std::atomic<int> freed{0};
    std::atomic<int> handled{0};
    WorkerThread worker;
    worker.SetHandler(kFrame, [&](ThreadMessage&) { ++handled; });
    ASSERT_TRUE(worker.Post(kFrame, 0, 0, Block(&freed, 0)));
    worker.Stop(WorkerThread::StopMode::AfterQueue);
    EXPECT_FALSE(worker.Start());
    // An owner that reaps ended workers must not wait for this one forever,
    // and the block it will never handle is freed now, not at destruction.
    EXPECT_TRUE(worker.HasEnded());
    EXPECT_EQ(worker.PendingCount(), 0u);
    EXPECT_EQ(freed.load(), 1);
    worker.Join();
    EXPECT_EQ(handled.load(), 0);
}

// Another thread ends the worker (by Stop, or by posting the message whose
// handler stops it) while the owner joins and destroys the worker as soon as
// it has ended. Once the worker can see the stop, the other thread must be
// done with the object; ThreadSanitizer reports any later touch of it as a
// race with the free.
TEST(WorkerThread, OwnerMayDestroyTheWorkerOnceItEndedWhileAnotherThreadStoppedIt) {
    enum class Ender { Stop, PostClose };
    for (const Ender ender : {Ender::Stop, Ender::PostClose}) {
        SCOPED_TRACE(ender == Ender::Stop ? "Stop" : "PostClose");
        for (int round = 0; round < 50; ++round) {
            std::atomic<int> freed{0};
            auto owned = std::make_unique<WorkerThread>();
            WorkerThread* const worker = owned.get();
            // The busy handler holds the worker outside its wait until the
            // other thread's call has changed the queue, so the worker then
            // ends without needing that thread's wake-up.
            worker->SetHandler(kFrame, [worker, ender](ThreadMessage&) {
                while (ender == Ender::Stop ? worker->PendingCount() != 0
                                            : worker->PendingCount() == 0) {
                    std::this_thread::yield();
                }
            });
            worker->SetHandler(
                kClose, [worker](ThreadMessage&) { worker->Stop(WorkerThread::StopMode::Now); });
            ASSERT_TRUE(worker->Post(kFrame));
            if (ender == Ender::Stop) {
                ASSERT_TRUE(worker->Post(kFrame, 0, 0, Block(&freed, 0)));  // dropped by the stop
            }
            ASSERT_TRUE(worker->Start());
            std::thread other([worker, ender] {
                if (ender == Ender::Stop) {
                    worker->Stop(WorkerThread::StopMode::Now);
                } else {
                    worker->Post(kClose);
                }
            });
            worker->Join();
            EXPECT_TRUE(worker->HasEnded());
            owned.reset();
            other.join();
            EXPECT_EQ(freed.load(), ender == Ender::Stop ? 1 : 0);
        }
    }
}

TEST(WorkerThread, DestroyingAnUnjoinedWorkerStopsAndJoinsIt) {
    std::atomic<int> freed{0};
    std::atomic<bool> exited{false};
    {
        WorkerThread worker;
        worker.SetHandler(kFrame, [](ThreadMessage&) { std::this_thread::sleep_for(1ms); });
        worker.SetExitHook([&] { exited = true; });
        ASSERT_TRUE(worker.Start());
        for (int i = 0; i < 50; ++i) {
            worker.Post(kFrame, 0, 0, Block(&freed, i));
        }
    }
    EXPECT_TRUE(exited.load());
    EXPECT_EQ(freed.load(), 50);
}

TEST(WorkerThread, ManyPostersRaceWithStopWithoutLosingOrLeakingBlocks) {
    std::atomic<int> freed{0};
    std::atomic<int> accepted{0};
    std::atomic<int> handled{0};
    auto worker = std::make_shared<WorkerThread>();
    worker->SetHandler(kFrame, [&](ThreadMessage&) { ++handled; });
    ASSERT_TRUE(worker->Start());
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, worker] {
            for (int i = 0; i < 500; ++i) {
                if (worker->Post(kFrame, 0, 0, Block(&freed, i))) {
                    ++accepted;
                }
            }
        });
    }
    std::this_thread::sleep_for(1ms);
    worker->Stop(WorkerThread::StopMode::AfterQueue);
    for (auto& p : posters) {
        p.join();
    }
    worker->Join();
    EXPECT_EQ(handled.load(), accepted.load());  // all accepted ones were drained
    EXPECT_EQ(freed.load(), 2000);
}

}  // namespace
