// The playback engine's two worker threads, the reader and the display: each
// sleeps until it is woken, runs its step once and sleeps again. With
// Mode::Manual no thread is made: a wake runs the step at once on the
// caller's thread, and naps take no time, so tests drive the engine by hand.
#pragma once

#include "player/engine/CAutoEvent.h"

#include <atomic>
#include <functional>
#include <thread>

class CPlayThreads {
public:
    enum class Mode { Real, Manual };
    using Step = std::function<void()>;

    CPlayThreads(Mode mode, Step readerStep, Step displayStep);
    ~CPlayThreads();
    CPlayThreads(const CPlayThreads&) = delete;
    CPlayThreads& operator=(const CPlayThreads&) = delete;

    // Starts both threads unless they run already.
    void Start();
    // Asks both threads to stop and joins them.
    void Stop();
    bool IsRunning() const { return m_bRunning.load(); }
    bool IsManual() const { return m_mode == Mode::Manual; }

    void WakeReader();
    void WakeDisplay();
    // Gives the threads time to run (none in Manual mode).
    void Nap(int ms) const;

private:
    std::thread Loop(CAutoEvent& wake, const Step& step);

    const Mode m_mode;
    const Step m_readerStep;
    const Step m_displayStep;
    CAutoEvent m_readerEvent;
    CAutoEvent m_displayEvent;
    std::atomic<bool> m_bRunning{false};
    std::thread m_readerThread;
    std::thread m_displayThread;
};
