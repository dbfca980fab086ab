// A thread with its own message queue, standing in for a user-interface-less
// CWinThread driven by thread messages: messages are numbered, carry wParam,
// lParam and an optional owned heap block, and are handled one at a time in
// the order they were posted.
//
// Ownership: the object never deletes itself. Hold it in a shared_ptr when
// more than one party needs it, and Join it (the destructor stops and joins)
// so that no thread is left running. Post and Stop are done with the object
// by the time the worker can see what they did, so an owner may destroy it
// as soon as Join returns, even while the call that ended it is still
// returning on another thread.
//
// A block handed to Post belongs to the queue from then on and is freed
// exactly once: by the handler that takes it, after the handler when it
// leaves it, or when the message is dropped (the thread ended, or was
// stopped before handling it).
#pragma once

#include "platform/notice.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace platform {

struct ThreadMessage {
    unsigned message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::unique_ptr<NoticeBlock> block;
};

class WorkerThread final {
public:
    using InitHook = std::function<bool()>;
    using ExitHook = std::function<void()>;
    using Handler = std::function<void(ThreadMessage&)>;

    enum class StopMode {
        // Handle every message posted before the stop, then end.
        AfterQueue,
        // End after the message being handled; the rest are dropped.
        Now,
    };

    // The queue exists from here on: messages posted before Start are kept
    // and handled once the thread runs.
    WorkerThread() = default;
    // Stops (Now) and joins. Must not run on the worker thread.
    ~WorkerThread();

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Set-up, before Start only. The init hook runs first on the new thread;
    // when it returns false the thread ends without handling any message.
    // The exit hook runs last on the thread in every case, also after a
    // failed init (so it can release what init made). Messages without a
    // handler are dropped with their blocks. Calls after Start are ignored:
    // the thread reads these without a lock.
    void SetInitHook(InitHook hook);
    void SetExitHook(ExitHook hook);
    void SetHandler(unsigned message, Handler handler);

    // Starts the thread once. False on a second Start. Also false when the
    // thread cannot be created or Stop came first; the queue is then closed
    // as if the thread had ended, and HasEnded is true.
    bool Start();

    // Queues a message. Returns false once the thread has been stopped or has
    // ended; the block is then freed here.
    bool Post(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0,
              std::unique_ptr<NoticeBlock> block = nullptr);
    // As Post, but the block is taken only when the message is queued; on
    // failure it stays with the caller.
    bool TryPost(unsigned message, WPARAM wParam, LPARAM lParam,
                 std::unique_ptr<NoticeBlock>& block);

    // Asks the thread to end; returns at once. From then on Post fails. Safe
    // from any thread, also from a handler (which is how a handler ends its
    // own thread).
    void Stop(StopMode mode);

    // Waits until the thread has ended (returns at once when it never
    // started). Does nothing when called on the worker thread itself.
    void Join();

    // True once the thread has run its exit hook and ended, or failed to start.
    bool HasEnded() const;
    bool IsWorkerThread() const { return m_threadId.load() == std::this_thread::get_id(); }
    std::size_t PendingCount() const;

private:
    void Run();
    void CloseQueue(std::deque<ThreadMessage>* dropped);

    InitHook m_init;
    ExitHook m_exit;
    std::unordered_map<unsigned, Handler> m_handlers;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<ThreadMessage> m_queue;
    bool m_accepting = true;
    bool m_started = false;
    bool m_stopNow = false;
    bool m_stopWhenEmpty = false;
    bool m_ended = false;

    std::mutex m_joinMutex;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};
};

}  // namespace platform
