// Everything the main window does with the selected live device beyond
// video: the PTZ panel and the camera menu with their steering, talk with
// its two captures, and the mixer behind the volume sliders. The main window
// makes one, hands it the few things only it knows (the selected tile, the
// current tab, the channel panel swap), passes its notices on, and calls
// OnTalk / TalkOff / StopHeldMove / CloseDeviceMenu where they belong.
#pragma once

#include "platform/audio/Mixer.h"
#include "platform/notice.h"
#include "viewer/ptz/CCameraSteering.h"
#include "viewer/ptz/IPtzPanelOwner.h"
#include "viewer/talk/CMixerVolumes.h"
#include "viewer/talk/CSoundCapture.h"
#include "viewer/talk/CTalkSender.h"
#include "viewer/talk/CTalkSwitch.h"

#include <QString>

#include <functional>
#include <memory>

class CAudioDevice;
class CCameraMenuDlg;
class CPtzPanelDlg;
class QObject;
class QWidget;

class CLiveDeviceControls final : public IPtzPanelOwner {
public:
    struct Hooks {
        // The selected live tile: its session's server and its channel.
        CCameraSteering::TargetSource selectedTile;
        // The current tab's server and session state.
        std::function<CTalkSwitch::CurrentTab()> currentTab;
        // Channel action 4 or 5 with flag 0: the panel swaps back.
        std::function<void(int action, int flag)> channelAction;
        std::function<void(const QString&)> logEvent;
    };

    // window: receives WM_CAPTURE_CHUNK (pass it on to HandleNotice).
    // ptzParent, menuParent: where the two panels sit (they may be the same
    // widget). audio: the ADPCM talk device (may be null). calls: null for
    // the Servoc calls. mixer: null for the platform's.
    CLiveDeviceControls(QObject* window, QWidget* ptzParent, QWidget* menuParent,
                        CAudioDevice* audio, Hooks hooks, IDeviceCalls* calls = nullptr,
                        std::unique_ptr<platform::Mixer> mixer = nullptr,
                        std::unique_ptr<CSoundCapture> capture = nullptr);
    ~CLiveDeviceControls() override;

    CPtzPanelDlg* PtzPanel() const { return m_pPtz; }
    CCameraMenuDlg* CameraMenu() const { return m_pMenu; }
    CMixerVolumes& Volumes() { return m_volumes; }
    CTalkSwitch& Talk() { return m_talk; }
    CCameraSteering& Steering() { return m_steering; }

    // WM_TALK_PACKET and WM_CAPTURE_CHUNK; false for any other notice.
    bool HandleNotice(platform::NoticeEvent& notice);

    bool OnTalk() { return m_talk.OnTalk(); }
    void TalkOff() { m_talk.TalkOff(); }
    // Before a tab or selection change or a disconnect while a key is held.
    void StopHeldMove();
    void CloseDeviceMenu() { m_steering.CloseDeviceMenu(); }

    // --- IPtzPanelOwner ---
    void SendPtzCommand(const PtzBlock& block) override { m_steering.SendPtzCommand(block); }
    void SendCameraKey(bool on, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                       std::uint8_t c1, std::uint8_t c2) override {
        m_steering.SendCameraKey(on, b1, b2, b3, b4, c1, c2);
    }
    void ChannelAction(int action, int flag) override;

private:
    Hooks m_hooks;
    std::unique_ptr<IDeviceCalls> m_ownCalls;
    IDeviceCalls& m_calls;
    std::unique_ptr<platform::Mixer> m_mixer;
    std::unique_ptr<CSoundCapture> m_capture;
    CMixerVolumes m_volumes;
    CCameraSteering m_steering;
    CTalkSender m_sender;
    CTalkSwitch m_talk;
    CPtzPanelDlg* m_pPtz = nullptr;
    CCameraMenuDlg* m_pMenu = nullptr;
};
