/*
 * Joins the PTZ and camera menu panels, talk and the volume sliders to the objects that do their
 * work. Panel commands go to m_steering, while m_talk starts and stops the captures through the
 * hooks it is built with. PCM chunks come back as WM_CAPTURE_CHUNK notices, which HandleNotice
 * hands to m_sender, and that asks m_talk for the server to talk to. OnTalk, TalkOff and OnSpeaker
 * redraw the controls stored by InitMixer; before that call these are null and nothing is drawn.
 */
#include "viewer/talk/CLiveDeviceControls.h"

#include "platform/audio/AudioBackends.h"
#include "viewer/audio/CAudioDevice.h"
#include "viewer/ptz/CCameraMenuDlg.h"
#include "viewer/ptz/CPtzPanelDlg.h"
#include "viewer/ptz/CServocDeviceCalls.h"

#include "uictrl/CBitmapSlider.h"
#include "uictrl/CSkinButton.h"

namespace {

// Fills `own` while the constructor is still initialising members, so m_ownCalls has to stay
// declared before m_calls. The other way round, this would assign to a pointer that is not
// constructed yet.
IDeviceCalls& CallsOr(IDeviceCalls* given, std::unique_ptr<IDeviceCalls>& own) {
    if (given != nullptr) {
        return *given;
    }
    own = std::make_unique<CServocDeviceCalls>();
    return *own;
}

// 8 kHz mono 8-bit, a 32 KiB ring of 4 KiB chunks: 512 ms each.
const SoundCaptureConfig kCaptureConfig{0, 0x8000, 0x1000, 0};

}  // namespace

// Members are built in the order the class declares them: m_hooks first, because m_steering and
// m_talk take their callbacks from it. m_sender refers to m_talk, which is built after it, so its
// lambda may run only once construction is over. `audio` is held as a plain pointer and has to
// outlive this object, since the destructor's TalkOff can still reach it.
CLiveDeviceControls::CLiveDeviceControls(QObject* window, QWidget* ptzParent, QWidget* menuParent,
                                         CAudioDevice* audio, Hooks hooks, IDeviceCalls* calls,
                                         std::unique_ptr<platform::Mixer> mixer,
                                         std::unique_ptr<CSoundCapture> capture)
    : m_pWindow(window),
      m_hooks(std::move(hooks)),
      m_calls(CallsOr(calls, m_ownCalls)),
      m_mixer(mixer ? std::move(mixer) : platform::MakeMixer()),
      m_capture(capture ? std::move(capture) : std::make_unique<CSoundCapture>()),
      m_steering(m_calls, m_hooks.selectedTile),
      m_sender(m_calls, [this] { return m_talk.TalkServer(); }),
      m_talk(m_calls, &m_sender,
             CTalkSwitch::Hooks{
                 m_hooks.currentTab,
                 [audio] { return audio != nullptr ? audio->StartCapture() : -1; },
                 [audio] {
                     // Without an ADPCM device the start hook above reports -1, and there is
                     // nothing to stop here.
                     if (audio != nullptr)
                         audio->StopCapture();
                 },
                 [this] {
                     // A capture that cannot open its device fails here.
                     return m_capture->IsInitialised() ? m_capture->Start() : -1;
                 },
                 [this] { m_capture->Stop(); },
                 m_hooks.logEvent,
             }) {
    // The panels get `this` as their owner and forward to m_steering, so they are made after all
    // members exist.
    m_pPtz = new CPtzPanelDlg(this, ptzParent);
    m_pMenu = new CCameraMenuDlg(this, menuParent);
    m_pPtz->hide();
    m_pMenu->hide();
}

CLiveDeviceControls::~CLiveDeviceControls() {
    // Talk ends while the sender and the capture its hooks use are still alive; Close then stops a
    // capture that is still running.
    m_talk.TalkOff();
    m_capture->Close();
    // The panels call back into this object, so they go with it (unless
    // their parent has taken them already).
    delete m_pPtz.data();
    delete m_pMenu.data();
}

CPtzPanelDlg* CLiveDeviceControls::PtzPanel() const {
    return m_pPtz.data();
}

CCameraMenuDlg* CLiveDeviceControls::CameraMenu() const {
    return m_pMenu.data();
}

// Can be called with some or all controls null. The controls are stored first because the two Show
// functions below read them from m_main.
void CLiveDeviceControls::InitMixer(const MainControls& controls) {
    m_main = controls;
    m_volumes.InitMixer(m_mixer.get());
    using platform::MixerLine;
    const struct {
        CBitmapSlider* slider;
        MixerLine line;
    } sliders[] = {{m_main.speakerVolume, MixerLine::Speakers},
                   {m_main.micVolume, MixerLine::Microphone}};
    for (const auto& s : sliders) {
        if (s.slider == nullptr || !m_volumes.HasMixer() || !m_volumes.Record(s.line).present) {
            continue;
        }
        const bool speakers = s.line == MixerLine::Speakers;
        // The range goes first, as the position is counted in the same steps.
        s.slider->SetRange(0, speakers ? m_volumes.SpeakerRange() : m_volumes.MicrophoneRange(),
                           false);
        s.slider->SetPos(speakers ? m_volumes.SpeakerPosition() : m_volumes.MicrophonePosition());
    }
    // With no tab live yet this only shows talk off.
    m_talk.TalkOff();
    ShowTalkLook();
    // Only a mute value of exactly 1 shows the speaker off. A mute that is missing or cannot be
    // read gives 0 and so counts as on.
    m_bSpeaker = m_volumes.GetMute(MixerLine::Speakers) != 1;
    ShowSpeakerLook();
}

bool CLiveDeviceControls::CreateCapture() {
    // Chunks are posted to m_pWindow. Once this has succeeded, a further call returns true without
    // opening the device again.
    return m_capture->Init(m_pWindow, &kCaptureConfig);
}

bool CLiveDeviceControls::OnTalk() {
    const bool on = m_talk.OnTalk();
    // Value 0 clears the mute of the monitor line; switching talk off leaves that mute as it is.
    if (on) {
        m_volumes.SetMute(platform::MixerLine::MicrophoneMonitor, 0);
    }
    ShowTalkLook();
    return on;
}

void CLiveDeviceControls::TalkOff() {
    m_talk.TalkOff();
    ShowTalkLook();
}

bool CLiveDeviceControls::OnSpeaker() {
    m_bSpeaker = !m_bSpeaker;
    // The flag and the mute value are opposites: speaker on writes 0, off writes 1. On a line
    // without a mute control nothing is written, yet the flag and the button still change.
    m_volumes.SetMute(platform::MixerLine::Speakers, m_bSpeaker ? 0 : 1);
    ShowSpeakerLook();
    return m_bSpeaker;
}

// Asks m_talk for the state instead of taking it from the caller, so the button shows what talk
// really is after an attempt to switch it. The microphone slider can be used only during talk.
void CLiveDeviceControls::ShowTalkLook() {
    const bool on = m_talk.IsTalking();
    if (m_main.talk != nullptr) {
        m_main.talk->LoadBitmaps(on ? 477 : 478, on ? 479 : 480);
        m_main.talk->SetRollOver(on ? 479 : 480);
        m_main.talk->update();
    }
    if (m_main.micVolume != nullptr) {
        m_main.micVolume->Enable(on);
        m_main.micVolume->update();
    }
}

void CLiveDeviceControls::ShowSpeakerLook() {
    if (m_main.speaker != nullptr) {
        m_main.speaker->LoadBitmaps(m_bSpeaker ? 473 : 474, m_bSpeaker ? 475 : 476);
        m_main.speaker->SetRollOver(m_bSpeaker ? 475 : 476);
        m_main.speaker->update();
    }
    if (m_main.speakerVolume != nullptr) {
        m_main.speakerVolume->Enable(m_bSpeaker);
        m_main.speakerVolume->update();
    }
}

namespace {

// A panel sits in a place of its own (hidden as a whole) or, in tests,
// beside the other panel in one widget.
void HidePanel(QWidget* panel, const QWidget* other) {
    if (panel == nullptr) {
        return;
    }
    QWidget* place = panel->parentWidget();
    // The parent is hidden only when the other panel lives elsewhere. With a shared parent that
    // would take the other panel off the screen too, so just the panel itself is hidden.
    if (place != nullptr && other != nullptr && place != other->parentWidget()) {
        place->hide();
    } else {
        panel->hide();
    }
}

}  // namespace

void CLiveDeviceControls::HidePanels() {
    HidePanel(m_pPtz.data(), m_pMenu.data());
    HidePanel(m_pMenu.data(), m_pPtz.data());
}

bool CLiveDeviceControls::IsCameraMenuShown() const {
    // Qt reports a widget as not visible when its parent is hidden, so this is also false after
    // HidePanel has hidden only the menu's place.
    return m_pMenu != nullptr && m_pMenu->isVisible();
}

bool CLiveDeviceControls::HandleNotice(platform::NoticeEvent& notice) {
    if (notice.Message() == WM_SLIDER_MOVED) {
        // The volume follows the thumb only once it is let go.
        const int position = static_cast<int>(notice.LParam());
        if (notice.WParam() == kSpeakerSliderId) {
            m_volumes.SetSpeakerPosition(position);
        } else if (notice.WParam() == kMicSliderId) {
            m_volumes.SetMicrophonePosition(position);
        } else {
            // Another slider's notice is left for the caller to handle.
            return false;
        }
        return true;
    }
    if (notice.Message() == WM_CAPTURE_CHUNK) {
        // The bytes are moved on to the sender, not copied. A notice without its value sends
        // nothing but still counts as handled.
        if (auto chunk = notice.TakeValue<std::vector<std::uint8_t>>()) {
            m_sender.OnCaptureChunk(std::move(chunk->value));
        }
        return true;
    }
    if (notice.Message() == WM_TALK_PACKET) {
        if (auto packet = notice.TakeValue<TalkPacketBytes>()) {
            // A packet comes either as bytes the notice owns or as an address in wParam with its
            // length in lParam. The second form is only borrowed, so that memory must stay valid
            // during this call.
            m_sender.OnTalkPacket(packet->value);
        } else if (notice.WParam() != 0) {
            m_sender.OnTalkPacket(std::span(reinterpret_cast<const std::uint8_t*>(notice.WParam()),
                                            static_cast<std::size_t>(notice.LParam())));
        }
        return true;
    }
    return false;
}

void CLiveDeviceControls::StopHeldMove() {
    // The panel lets go of its key (one stop, then its lock); a move left
    // without a key still gets its stop.
    if (m_pPtz != nullptr) {
        m_pPtz->ReleaseHeldKey();
    }
    m_steering.StopHeldMove();
}

void CLiveDeviceControls::ChannelAction(int action, int flag) {
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (m_hooks.channelAction) {
        m_hooks.channelAction(action, flag);
    }
}
