/*
 * Keeps frames as owning raw pointers packed at the front of one array, so removing one shifts the
 * later ones down. The public methods here take the recursive lock themselves, which lets a caller
 * already hold it across a look and a removal. Grow takes no lock and relies on Add holding it.
 */
#include "livewnd/stream/CFrameQueue.h"

#include <algorithm>
#include <new>

CFrameQueue::~CFrameQueue() {
    RemoveAll();
}

int CFrameQueue::GetSize() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_nSize;
}

int CFrameQueue::GetCapacity() const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_nCapacity;
}

CFrameBuf* CFrameQueue::GetAt(int index) const {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= m_nSize) {
        return nullptr;
    }
    return m_pFrames[index];
}

// Without a fixed grow step the array grows by an eighth of its size,
// between 4 and 1024 slots, and at least to what is needed.
bool CFrameQueue::Grow(int needed) {
    // With 100 slots, all full, the step is 12 and the capacity becomes 112; an empty queue starts
    // with 4.
    int step = std::clamp(m_nSize / 8, 4, 1024);
    int capacity = std::max(m_nCapacity + step, needed);
    std::unique_ptr<CFrameBuf*[]> grown(new (std::nothrow) CFrameBuf*[capacity]());
    if (!grown) {
        return false;
    }
    std::copy(m_pFrames.get(), m_pFrames.get() + m_nSize, grown.get());
    m_pFrames = std::move(grown);
    m_nCapacity = capacity;
    return true;
}

bool CFrameQueue::Add(std::unique_ptr<CFrameBuf> frame) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Ownership is released only once a slot exists, so when growing fails the parameter still
    // deletes the frame.
    if (m_nSize + 1 > m_nCapacity && !Grow(m_nSize + 1)) {
        return false;
    }
    m_pFrames[m_nSize++] = frame.release();
    ++m_nArrivals;
    return true;
}

std::unique_ptr<CFrameBuf> CFrameQueue::RemoveAt(int index) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= m_nSize) {
        return nullptr;
    }
    std::unique_ptr<CFrameBuf> frame(m_pFrames[index]);
    std::copy(m_pFrames.get() + index + 1, m_pFrames.get() + m_nSize, m_pFrames.get() + index);
    --m_nSize;
    m_pFrames[m_nSize] = nullptr;
    return frame;
}

void CFrameQueue::RemoveAll() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (int i = 0; i < m_nSize; ++i) {
        delete m_pFrames[i];
    }
    // The arrival count is left alone, so it never runs backwards for a watcher.
    m_pFrames.reset();
    m_nSize = 0;
    m_nCapacity = 0;
}
