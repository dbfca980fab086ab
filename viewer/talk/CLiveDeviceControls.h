// Everything the main window does with the selected live device beyond
// video: the PTZ panel and the camera menu with their steering, talk with
// its two captures, and the mixer behind the volume sliders. The main window
// makes one, hands it the few things only it knows (the selected tile, the
// current tab, the channel panel swap), passes its notices on, and calls
// OnTalk / TalkOff / StopHeldMove / CloseDeviceMenu where they belong.
//
// Start-up order: construct (the panels), InitMixer once the volume sliders
// are set up, CreateCapture last.
#pragma once

#include "platform/audio/Mixer.h"
#include "platform/notice.h"
#include "viewer/ptz/CCameraSteering.h"
#include "viewer/ptz/IPtzPanelOwner.h"
#include "viewer/talk/CMixerVolumes.h"
#include "viewer/talk/CSoundCapture.h"
#include "viewer/talk/CTalkSender.h"
#include "viewer/talk/CTalkSwitch.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CAudioDevice;
class CBitmapSlider;
class CCameraMenuDlg;
class CPtzPanelDlg;
class CSkinButton;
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

    CPtzPanelDlg* PtzPanel() const;
    CCameraMenuDlg* CameraMenu() const;
    CMixerVolumes& Volumes() { return m_volumes; }
    CTalkSwitch& Talk() { return m_talk; }
    CCameraSteering& Steering() { return m_steering; }

    // The main window's talk and speaker buttons and volume sliders; any
    // may be null.
    struct MainControls {
        CSkinButton* talk = nullptr;             // 1198
        CSkinButton* speaker = nullptr;          // 1199
        CBitmapSlider* speakerVolume = nullptr;  // 1135
        CBitmapSlider* micVolume = nullptr;      // 1136
    };
    static constexpr int kSpeakerSliderId = 1135;
    static constexpr int kMicSliderId = 1136;

    // Reads the mixer onto the sliders (a missing line keeps the slider's
    // 0-100 and its position), shows talk off, and the speaker off when the
    // speakers are muted.
    void InitMixer(const MainControls& controls);
    // The PCM capture of 4 KiB chunks in a 32 KiB ring, 8 kHz mono 8-bit.
    // Each chunk reaches the window as its own copy, so no talk buffer is
    // shared with the capture thread.
    bool CreateCapture();

    // WM_TALK_PACKET, WM_CAPTURE_CHUNK and the volume sliders'
    // WM_SLIDER_MOVED; false for any other notice.
    bool HandleNotice(platform::NoticeEvent& notice);

    // The talk button (1198); returns the talk flag afterwards.
    bool OnTalk();
    void TalkOff();
    bool IsTalking() const { return m_talk.IsTalking(); }
    // The speaker button (1199): mutes and unmutes the speakers line; what
    // is played goes on either way.
    bool OnSpeaker();
    bool IsSpeakerOn() const { return m_bSpeaker; }

    // Hides both panels (each in its place when it has one of its own).
    void HidePanels();
    bool IsCameraMenuShown() const;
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
    void ShowTalkLook();
    void ShowSpeakerLook();

    QObject* m_pWindow;
    Hooks m_hooks;
    MainControls m_main;
    bool m_bSpeaker = true;
    std::unique_ptr<IDeviceCalls> m_ownCalls;
    IDeviceCalls& m_calls;
    std::unique_ptr<platform::Mixer> m_mixer;
    std::unique_ptr<CSoundCapture> m_capture;
    CMixerVolumes m_volumes;
    CCameraSteering m_steering;
    CTalkSender m_sender;
    CTalkSwitch m_talk;
    QPointer<CPtzPanelDlg> m_pPtz;
    QPointer<CCameraMenuDlg> m_pMenu;
};
