/*
 * Turns talk on and off and keeps the device command, the capture and the sender in step. OnTalk
 * toggles: it reads the current tab, then either ends the running talk or starts one on a live
 * tab. TalkServer depends on the same flag, so audio loses its target as soon as talk is off.
 */
#include "viewer/talk/CTalkSwitch.h"

#include "viewer/talk/CTalkSender.h"

CTalkSwitch::CTalkSwitch(IDeviceCalls& calls, CTalkSender* sender, Hooks hooks)
    : m_calls(calls), m_pSender(sender), m_hooks(std::move(hooks)) {}

CInfoServer* CTalkSwitch::TalkServer() const {
    if (!m_bTalk || !m_hooks.tab) {
        return nullptr;
    }
    const CurrentTab tab = m_hooks.tab();
    return tab.state == kLiveState ? tab.server : nullptr;
}

void CTalkSwitch::Stop(CInfoServer& server) {
    m_calls.SetAudioCmd(server, 2);
    if (m_bPcm) {
        if (m_hooks.stopPcm)
            m_hooks.stopPcm();
    } else if (m_hooks.stopPackets) {
        m_hooks.stopPackets();
    }
}

bool CTalkSwitch::OnTalk() {
    const CurrentTab tab = m_hooks.tab ? m_hooks.tab() : CurrentTab{};
    const bool live = tab.state == kLiveState && tab.server != nullptr;
    if (m_bTalk) {
        // Cleared before the capture is stopped, so chunks arriving meanwhile find no server.
        m_bTalk = false;
        if (m_pSender != nullptr) {
            m_pSender->Cancel();
        }
        if (live) {
            Stop(*tab.server);
        } else if (m_bPcm ? bool(m_hooks.stopPcm) : bool(m_hooks.stopPackets)) {
            // The tab is gone already: the capture must end all the same.
            (m_bPcm ? m_hooks.stopPcm : m_hooks.stopPackets)();
        }
        return false;
    }
    if (!live) {
        return false;
    }
    m_bTalk = true;
    // Remembered for the whole talk, because the stop must match the capture started here even if
    // the tab has gone.
    m_bPcm = m_calls.String2Model(*tab.server) >= 0x8000;
    m_calls.SetAudioCmd(*tab.server, 1);
    const std::function<int()>& start = m_bPcm ? m_hooks.startPcm : m_hooks.startPackets;
    // A missing start hook yields -1 and takes the failure path below.
    const int result = start ? start() : -1;
    if (result != 0 && result != 1) {
        m_bTalk = false;
        Stop(*tab.server);
        if (m_hooks.logEvent) {
            m_hooks.logEvent(
                QStringLiteral("Talk: the microphone could not be started (%1)").arg(result));
        }
    }
    return m_bTalk;
}

void CTalkSwitch::TalkOff() {
    if (m_bTalk) {
        OnTalk();
    }
}
