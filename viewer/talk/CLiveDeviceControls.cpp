#include "viewer/talk/CLiveDeviceControls.h"

#include "platform/audio/AudioBackends.h"
#include "viewer/audio/CAudioDevice.h"
#include "viewer/ptz/CCameraMenuDlg.h"
#include "viewer/ptz/CPtzPanelDlg.h"
#include "viewer/ptz/CServocDeviceCalls.h"

namespace {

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

CLiveDeviceControls::CLiveDeviceControls(QObject* window, QWidget* ptzParent, QWidget* menuParent,
                                         CAudioDevice* audio, Hooks hooks, IDeviceCalls* calls,
                                         std::unique_ptr<platform::Mixer> mixer,
                                         std::unique_ptr<CSoundCapture> capture)
    : m_hooks(std::move(hooks)),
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
    m_capture->Init(window, &kCaptureConfig);
    m_volumes.InitMixer(m_mixer.get());
    m_pPtz = new CPtzPanelDlg(this, ptzParent);
    m_pMenu = new CCameraMenuDlg(this, menuParent);
    m_pPtz->hide();
    m_pMenu->hide();
}

CLiveDeviceControls::~CLiveDeviceControls() {
    m_talk.TalkOff();
    m_capture->Close();
    // The panels belong to their parent when they have one.
    if (m_pPtz->parent() == nullptr)
        delete m_pPtz;
    if (m_pMenu->parent() == nullptr)
        delete m_pMenu;
}

bool CLiveDeviceControls::HandleNotice(platform::NoticeEvent& notice) {
    if (notice.Message() == WM_CAPTURE_CHUNK) {
        if (auto chunk = notice.TakeValue<std::vector<std::uint8_t>>()) {
            m_sender.OnCaptureChunk(std::move(chunk->value));
        }
        return true;
    }
    if (notice.Message() == WM_TALK_PACKET) {
        if (auto packet = notice.TakeValue<TalkPacketBytes>()) {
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
    m_pPtz->ReleaseHeldKey();
    m_steering.StopHeldMove();
}

void CLiveDeviceControls::ChannelAction(int action, int flag) {
    if (m_hooks.channelAction) {
        m_hooks.channelAction(action, flag);
    }
}
