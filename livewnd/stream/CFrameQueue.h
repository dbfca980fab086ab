// The frame queue of a tile: whole frames in arrival order, oldest first.
// The reassembly appends on the UI thread; the frame pipeline and file
// playback take frames off on other threads. Every change of the array is
// made under Lock(), which callers also take around a look-then-remove.
#pragma once

#include "livewnd/stream/CFrameBuf.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class CFrameQueue {
public:
    CFrameQueue() = default;
    ~CFrameQueue();
    CFrameQueue(const CFrameQueue&) = delete;
    CFrameQueue& operator=(const CFrameQueue&) = delete;

    std::recursive_mutex& Lock() { return m_lock; }

    int GetSize() const;
    int GetCapacity() const;
    // The frame at index, oldest first; null when out of range. The caller
    // holds the lock while it uses the pointer.
    CFrameBuf* GetAt(int index) const;
    // Takes ownership. False only when the array cannot grow.
    bool Add(std::unique_ptr<CFrameBuf> frame);
    // Takes the frame at index off the queue and hands it to the caller.
    std::unique_ptr<CFrameBuf> RemoveAt(int index);
    std::unique_ptr<CFrameBuf> RemoveHead() { return RemoveAt(0); }
    // Deletes every frame and frees the array.
    void RemoveAll();
    // Frames added since construction, also those taken off again at once:
    // how a watcher tells that whole frames still come in.
    std::uint64_t Arrivals() const { return m_nArrivals.load(); }

private:
    bool Grow(int needed);

    mutable std::recursive_mutex m_lock;
    std::unique_ptr<CFrameBuf*[]> m_pFrames;
    int m_nSize = 0;
    int m_nCapacity = 0;
    std::atomic<std::uint64_t> m_nArrivals{0};
};
