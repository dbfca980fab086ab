// The talk button's logic: switches talk with the current live tab's device
// on and off, tells the device (SetAudioCmd 1 and 2), and runs the capture
// that fits the device: ADPCM packets below model 0x8000, raw PCM from 0x8000
// on. A capture that fails to start switches talk straight back off, tells
// the device so, and leaves a line for the event log, so the button never
// shows talk that sends nothing.
#pragma once

#include "viewer/ptz/IDeviceCalls.h"

#include <QString>

#include <functional>

class CInfoServer;
class CTalkSender;

class CTalkSwitch {
public:
    static constexpr int kLiveState = 1;

    struct CurrentTab {
        CInfoServer* server = nullptr;
        int state = 0;  // the session's state; talk needs 1 (live)
    };

    struct Hooks {
        std::function<CurrentTab()> tab;
        // 0 (or 1, already on) when capture runs; anything else is a failure.
        std::function<int()> startPackets;  // the ADPCM capture
        std::function<void()> stopPackets;
        std::function<int()> startPcm;  // the raw PCM capture
        std::function<void()> stopPcm;
        std::function<void(const QString&)> logEvent;
    };

    CTalkSwitch(IDeviceCalls& calls, CTalkSender* sender, Hooks hooks);

    // The button: returns the talk flag afterwards.
    bool OnTalk();
    // Runs the button when talk is on (before a live tab is hidden or
    // disconnected).
    void TalkOff();
    bool IsTalking() const { return m_bTalk; }
    // The server to send talk audio to: the current tab's while it is live
    // and talk is on; null otherwise.
    CInfoServer* TalkServer() const;

private:
    void Stop(CInfoServer& server);

    IDeviceCalls& m_calls;
    CTalkSender* m_pSender;
    Hooks m_hooks;
    bool m_bTalk = false;
    bool m_bPcm = false;  // which capture the current talk started
};
