#include "platform/worker_thread.h"

#include <system_error>
#include <utility>

namespace platform {

WorkerThread::~WorkerThread() {
    Stop(StopMode::Now);
    Join();
}

void WorkerThread::SetInitHook(InitHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) {
        m_init = std::move(hook);
    }
}

void WorkerThread::SetExitHook(ExitHook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) {
        m_exit = std::move(hook);
    }
}

void WorkerThread::SetHandler(unsigned message, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_started) {
        m_handlers[message] = std::move(handler);
    }
}

void WorkerThread::CloseQueue(std::deque<ThreadMessage>* dropped) {
    m_accepting = false;
    dropped->swap(m_queue);
}

bool WorkerThread::Start() {
    std::deque<ThreadMessage> dropped;  // freed after the lock is released
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started) {
        return false;
    }
    if (!m_accepting) {
        // Stopped before it ran: nothing will ever handle the queue, and an
        // owner waiting for HasEnded must not wait forever.
        m_started = true;
        CloseQueue(&dropped);
        m_ended = true;
        return false;
    }
    m_started = true;
    try {
        m_thread = std::thread(&WorkerThread::Run, this);
    } catch (const std::system_error&) {
        CloseQueue(&dropped);
        m_ended = true;
        return false;
    }
    return true;
}

bool WorkerThread::Post(unsigned message, WPARAM wParam, LPARAM lParam,
                        std::unique_ptr<NoticeBlock> block) {
    // A refused block is freed on return, outside the lock.
    return TryPost(message, wParam, lParam, block);
}

bool WorkerThread::TryPost(unsigned message, WPARAM wParam, LPARAM lParam,
                           std::unique_ptr<NoticeBlock>& block) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_accepting) {
        return false;
    }
    m_queue.push_back(ThreadMessage{message, wParam, lParam, std::move(block)});
    // Woken under the lock: once the worker can see this message it may end
    // and its owner destroy it, so nothing here may touch it after unlocking.
    m_wake.notify_one();
    return true;
}

void WorkerThread::Stop(StopMode mode) {
    std::deque<ThreadMessage> dropped;  // freed after the lock is released
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accepting = false;
    if (mode == StopMode::Now) {
        m_stopNow = true;
        dropped.swap(m_queue);
    } else {
        m_stopWhenEmpty = true;
    }
    // Under the lock for the same reason as in TryPost.
    m_wake.notify_one();
}

void WorkerThread::Join() {
    if (IsWorkerThread()) {
        return;
    }
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool WorkerThread::HasEnded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ended;
}

std::size_t WorkerThread::PendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void WorkerThread::Run() {
    m_threadId.store(std::this_thread::get_id());
    const bool initialised = !m_init || m_init();
    if (!initialised) {
        Stop(StopMode::Now);
    }
    for (;;) {
        ThreadMessage msg;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopNow || m_stopWhenEmpty || !m_queue.empty(); });
            if (m_stopNow || m_queue.empty()) {
                break;
            }
            msg = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const auto it = m_handlers.find(msg.message);
        if (it != m_handlers.end() && it->second) {
            it->second(msg);
        }
    }
    {
        std::deque<ThreadMessage> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            CloseQueue(&dropped);
        }
    }
    if (m_exit) {
        m_exit();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
    }
    // A later thread may get the same id; it must not pass for this one.
    m_threadId.store(std::thread::id());
}

}  // namespace platform
