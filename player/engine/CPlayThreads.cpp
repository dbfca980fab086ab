/*
 * Each loop waits on its own event for at most 100 ms at a time, so it looks at the running flag
 * even when nobody wakes it. Start and Stop share that flag. Manual mode sets it too, so IsRunning
 * answers there as well although no thread exists.
 */
#include "player/engine/CPlayThreads.h"

#include <chrono>

CPlayThreads::CPlayThreads(Mode mode, Step readerStep, Step displayStep)
    : m_mode(mode), m_readerStep(std::move(readerStep)), m_displayStep(std::move(displayStep)) {}

CPlayThreads::~CPlayThreads() {
    Stop();
}

std::thread CPlayThreads::Loop(CAutoEvent& wake, const Step& step) {
    return std::thread([this, &wake, &step] {
        while (m_bRunning) {
            // A timeout alone runs no step, and the second look at the flag keeps the wake sent by
            // Stop from running one more.
            if (wake.WaitFor(std::chrono::milliseconds(100)) && m_bRunning) {
                step();
            }
        }
    });
}

void CPlayThreads::Start() {
    if (m_bRunning.exchange(true) || m_mode == Mode::Manual) {
        return;
    }
    m_readerThread = Loop(m_readerEvent, m_readerStep);
    m_displayThread = Loop(m_displayEvent, m_displayStep);
}

void CPlayThreads::Stop() {
    if (m_bRunning) {
        Nap(2);
        m_bRunning = false;
        m_readerEvent.Set();
        m_displayEvent.Set();
    }
    if (m_readerThread.joinable()) {
        m_readerThread.join();
    }
    if (m_displayThread.joinable()) {
        m_displayThread.join();
    }
}

void CPlayThreads::WakeReader() {
    if (m_mode == Mode::Manual) {
        m_readerStep();
    } else {
        m_readerEvent.Set();
    }
}

void CPlayThreads::WakeDisplay() {
    if (m_mode == Mode::Manual) {
        m_displayStep();
    } else {
        m_displayEvent.Set();
    }
}

void CPlayThreads::Nap(int ms) const {
    if (m_mode == Mode::Real) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
