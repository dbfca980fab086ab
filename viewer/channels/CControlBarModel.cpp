/*
 * Holds the state of the bar's controls in one map and turns mode changes, channel events and
 * clicks into changes of that map. Changes after construction go through SetLook, SetEnabled,
 * SetVisible and SetPlace, which store a value and then report the id, but only when the value
 * differs. Clicks enter at OnButton and go on to the owner or to the owner's current session.
 * Event blinking rests on one mask, one phase and one timer, which StopBlinking resets together.
 * Speed and play mode are remembered here, since the old button must be found and unlit before the
 * new value replaces them.
 */
#include "viewer/channels/CControlBarModel.h"

#include "common/db/CUiStringTable.h"
#include "platform/tick_timer.h"
#include "viewer/channels/IControlBarOwner.h"
#include "viewer/session/CServerSession.h"

using namespace kxbar;

namespace {

// Texts of the string table: the mode texts of the playback buttons, in
// button order.
constexpr int kModeTexts[kPlayButtons] = {158, 159, 160, 161, 162, 163};

// Places the resource gives the two labels and the background.
constexpr Rect kChannelLabelPlace{8, 15, 64, 16};
constexpr Rect kRelayLabelPlace{512, 17, 86, 16};

bool IsChannel(int id) {
    return id >= kFirstChannel && id < kFirstChannel + kChannels;
}
bool IsRelay(int id) {
    return id >= kFirstRelay && id < kFirstRelay + kRelays;
}
bool IsPlay(int id) {
    return id >= kFirstPlay && id < kFirstPlay + kPlayButtons;
}
// Relies on SpeedOfButton giving 0 for an id that is not a speed button.
bool IsSpeed(int id) {
    return SpeedOfButton(id) != 0;
}

// The stored text carries one "%d"; only that is filled in, so a text from
// the database never acts as a format string.
QString WithNumber(const QString& text, int n) {
    // Only the first "%d" is filled: "Play %dx" with 4 becomes "Play 4x". A text without the
    // marker comes back unchanged.
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("%d"));
    if (at >= 0) {
        out.replace(at, 2, QString::number(n));
    }
    return out;
}

}  // namespace

CControlBarModel::CControlBarModel(IControlBarOwner* owner, platform::TickTimer& timer,
                                   std::function<void(int id)> changed)
    : m_pOwner(owner), m_timer(timer), m_changed(std::move(changed)) {
    // The map is filled directly, not through the setters, so construction reports no id to the
    // callback.
    for (const ButtonSpec& b : Buttons()) {
        m_controls[b.id] = Control{b.look, b.place, true, true};
    }
    m_controls[kTimeBar] = Control{{}, kTimeBarHome, true, true};
    m_controls[kChannelLabel] = Control{{}, kChannelLabelPlace, true, true};
    m_controls[kRelayLabel] = Control{{}, kRelayLabelPlace, true, true};
    // The background starts with width 0 and gets its real place from SetBarWidth.
    m_controls[kBackground] = Control{{kBackgroundBitmap, 0, 0, 0}, {0, 0, 0, kHeight}, true, true};
}

CControlBarModel::~CControlBarModel() {
    // The timer is not owned and may outlive the model, while its callback captures this; stopping
    // it keeps a later tick from reaching a destroyed object.
    m_timer.Stop();
}

const CControlBarModel::Control& CControlBarModel::At(int id) const {
    // An unknown id reads as a default control, enabled and visible, and adds nothing to the map.
    // Ref differs: it creates the missing entry.
    static const Control none{};
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : none;
}

CControlBarModel::Control& CControlBarModel::Ref(int id) {
    return m_controls[id];
}

// The new value is stored before the callback runs, so a listener that reads At(id) sees the new
// state. The other three setters keep the same order.
void CControlBarModel::SetLook(int id, const Look& look) {
    Control& c = Ref(id);
    if (c.look != look) {
        c.look = look;
        if (m_changed) {
            m_changed(id);
        }
    }
}

void CControlBarModel::SetEnabled(int id, bool enabled) {
    Control& c = Ref(id);
    if (c.enabled != enabled) {
        c.enabled = enabled;
        if (m_changed) {
            m_changed(id);
        }
    }
}

void CControlBarModel::SetVisible(int id, bool visible) {
    Control& c = Ref(id);
    if (c.visible != visible) {
        c.visible = visible;
        if (m_changed) {
            m_changed(id);
        }
    }
}

void CControlBarModel::SetPlace(int id, const Rect& place) {
    Control& c = Ref(id);
    if (c.place != place) {
        c.place = place;
        if (m_changed) {
            m_changed(id);
        }
    }
}

void CControlBarModel::Init() {
    m_wEventMask = 0;
    m_nPlayMode = 0;
    for (const ButtonSpec& b : Buttons()) {
        SetLook(b.id, b.look);
        // A button whose specification has width 0 has no place of its own to restore and keeps
        // the one it has.
        if (b.place.w != 0) {
            SetPlace(b.id, b.place);
        }
    }
    // Enable 0 also stops the blink timer, which clearing the mask above does not do. ShowPage
    // with 0 per page then greys every caption and sets the channel count.
    EnableChannelButtons(0, kChannels);
    ShowPage(0, 0, kChannels);
    SetLiveMode(1, 0);
    m_nSpeed = 1;
    for (int id = kFirstSpeed; id < kFirstSpeed + 4; ++id) {
        SetLook(id, SpeedLook(id, id == kFirstSpeed));
    }
}

void CControlBarModel::SetBarWidth(int width) {
    m_nBarWidth = width;
    const WidthPlaces p = PlacesForWidth(width);
    SetPlace(kBackground, p.background);
    // Without moveTimeBar the time bar stays where it last was, whereas the background and play
    // buttons are placed on each call.
    if (p.moveTimeBar) {
        SetPlace(kTimeBar, p.timeBar);
    }
    for (int k = 0; k < kPlayButtons; ++k) {
        SetPlace(kFirstPlay + k, p.play[static_cast<std::size_t>(k)]);
    }
}

// Only the value 1 means live. The live face returns early, so enable has no effect there and the
// play mode is kept; the playback face starts with no play button lit and mode 0.
void CControlBarModel::SetLiveMode(std::uint8_t live, std::uint8_t enable) {
    m_byLiveMode = live;
    const bool liveFace = live == 1;
    for (int id = kFirstSpeed; id < kFirstSpeed + 4; ++id) {
        SetVisible(id, !liveFace);
    }
    for (int id = kFirstPlay; id < kFirstPlay + kPlayButtons; ++id) {
        SetVisible(id, !liveFace);
    }
    SetVisible(kTimeBar, !liveFace);
    SetVisible(kChannelLabel, liveFace);
    SetVisible(kRelayLabel, liveFace);
    for (int n = 0; n < kChannels; ++n) {
        SetVisible(kFirstChannel + n, liveFace);
        SetVisible(kFirstCaption + n, liveFace);
    }
    for (int r = 0; r < kRelays; ++r) {
        SetVisible(kFirstRelay + r, liveFace);
    }
    if (liveFace) {
        return;
    }
    // Must come before m_nPlayMode is cleared, because the old mode is what finds the button to
    // unlight.
    if (const int lit = ButtonOfPlayMode(m_nPlayMode); lit != 0) {
        SetLook(lit, PlayLook(lit, false));
    }
    EnablePlayButtons(enable);
    m_nPlayMode = 0;
}

void CControlBarModel::StopBlinking() {
    // Resets the blink state only; the looks of buttons caught in the lit phase are left to the
    // caller.
    m_timer.Stop();
    m_wEventMask = 0;
    m_nBlinkPhase = 0;
}

void CControlBarModel::RestoreChannelButtons() {
    for (int n = 0; n < m_nChannelCount && n < kChannels; ++n) {
        SetLook(kFirstChannel + n, kChannelIdle);
    }
}

// With enable 1 and count 4, channels 0 to 3 become clickable and the rest are greyed. Relays need
// two consents: m_bRelaysEnabled, set here, and m_bRelaysAllowed, set by EnableRelayButtons;
// either one alone leaves them disabled.
void CControlBarModel::EnableChannelButtons(std::uint8_t enable, int count) {
    if (enable == 0) {
        StopBlinking();
    }
    for (int n = 0; n < kChannels; ++n) {
        SetLook(kFirstChannel + n, kChannelIdle);
        SetEnabled(kFirstChannel + n, enable != 0 && n < count);
    }
    m_bRelaysEnabled = enable != 0;
    for (int r = 0; r < kRelays; ++r) {
        SetEnabled(kFirstRelay + r, m_bRelaysEnabled && m_bRelaysAllowed);
    }
}

void CControlBarModel::EnableRelayButtons(bool enable) {
    m_bRelaysAllowed = enable;
    for (int r = 0; r < kRelays; ++r) {
        SetEnabled(kFirstRelay + r, m_bRelaysEnabled && m_bRelaysAllowed);
    }
}

// A button follows the mask alone, its caption the mask and the page. With first 4, perPage 4 and
// mask 0x0033, buttons 0, 1, 4 and 5 are enabled but only captions 4 and 5.
void CControlBarModel::SetChannelMask(int first, int perPage, std::uint16_t mask) {
    StopBlinking();
    for (int n = 0; n < kChannels; ++n) {
        const bool inMask = (mask & (1u << n)) != 0;
        const bool onPage = n >= first && n < first + perPage;
        SetLook(kFirstChannel + n, kChannelIdle);
        SetEnabled(kFirstChannel + n, inMask);
        SetEnabled(kFirstCaption + n, inMask && onPage);
    }
}

void CControlBarModel::ShowPage(int first, int perPage, int count) {
    StopBlinking();
    // Kept for BlinkStep and RestoreChannelButtons, which touch no channel at or beyond this
    // count.
    m_nChannelCount = count;
    for (int n = 0; n < kChannels; ++n) {
        SetEnabled(kFirstCaption + n, n < count && n >= first && n < first + perPage);
    }
}

// State 1 starts an event and any other value ends it. The range check comes first because the
// channel is used as a bit position in the 16-bit mask.
void CControlBarModel::SetChannelEvent(std::uint8_t state, int channel) {
    if (channel < 0 || channel >= kChannels) {
        return;
    }
    const auto bit = static_cast<std::uint16_t>(1u << channel);
    if (state == 1) {
        if (m_wEventMask == 0) {
            // Phase 1 makes the BlinkStep below light the button at once; that step flips the
            // phase to 0, so the first tick 500 ms later shows it idle.
            m_nBlinkPhase = 1;
            m_timer.Start(kBlinkMs, [this] { BlinkStep(); });
        }
        m_wEventMask = static_cast<std::uint16_t>(m_wEventMask | bit);
        BlinkStep();
        return;
    }
    // The end of an event that was not recorded changes neither the looks nor the timer.
    if ((m_wEventMask & bit) == 0) {
        return;
    }
    m_wEventMask = static_cast<std::uint16_t>(m_wEventMask & ~bit);
    // An ended event gives its button back at once, while others blink on.
    if (channel < m_nChannelCount) {
        SetLook(kFirstChannel + channel, kChannelIdle);
    }
    if (m_wEventMask == 0) {
        m_timer.Stop();
        RestoreChannelButtons();
        m_nBlinkPhase = 0;
    }
}

// All blinking buttons share the phase and flash together. A bit at or beyond the channel count
// stays in the mask and keeps the timer running, but no button is drawn for it.
void CControlBarModel::BlinkStep() {
    for (int n = 0; n < m_nChannelCount && n < kChannels; ++n) {
        if ((m_wEventMask & (1u << n)) != 0) {
            SetLook(kFirstChannel + n, m_nBlinkPhase == 1 ? kChannelLit : kChannelIdle);
        }
    }
    m_nBlinkPhase = m_nBlinkPhase == 1 ? 0 : 1;
}

void CControlBarModel::StopEventBlink() {
    StopBlinking();
    RestoreChannelButtons();
}

// Unlike StopEventBlink this covers all 16 buttons whatever the channel count, gives them the
// kChannelAll look and enables them.
void CControlBarModel::ResetChannelButtons() {
    StopBlinking();
    for (int n = 0; n < kChannels; ++n) {
        SetLook(kFirstChannel + n, kChannelAll);
        SetEnabled(kFirstChannel + n, true);
    }
}

// The speed is read from m_nSpeed, so a caller must store a new speed before calling this with
// withSpeed set.
void CControlBarModel::ShowMode(int textId, int mode, bool withSpeed) {
    if (m_pOwner == nullptr) {
        return;
    }
    const QString text = UiText(textId);
    m_pOwner->ShowPlaybackMode(withSpeed ? WithNumber(text, m_nSpeed) : text, mode);
}

void CControlBarModel::SetSpeed(int speed) {
    // A speed without a button is ignored, as is the current one; in both cases the session hears
    // nothing and no text is shown.
    const int button = ButtonOfSpeed(speed);
    if (speed == m_nSpeed || button == 0) {
        return;
    }
    if (const int old = ButtonOfSpeed(m_nSpeed); old != 0) {
        SetLook(old, SpeedLook(old, false));
    }
    m_nSpeed = speed;
    SetLook(button, SpeedLook(button, true));
    CServerSession* s = m_pOwner != nullptr ? m_pOwner->CurrentSession() : nullptr;
    if (s != nullptr) {
        s->SetSpeed(speed);
    }
    // The text follows the direction: 161 in play mode 4, 160 in any other mode.
    ShowMode(m_nPlayMode == 4 ? 161 : 160, 3, true);
}

// Changes only the lights and the stored mode; the session is driven by OnPlayButton. A mode
// without a button, such as 0, leaves none lit.
void CControlBarModel::SetPlayMode(int mode) {
    if (mode == m_nPlayMode) {
        return;
    }
    if (const int old = ButtonOfPlayMode(m_nPlayMode); old != 0) {
        SetLook(old, PlayLook(old, false));
    }
    m_nPlayMode = mode;
    if (const int lit = ButtonOfPlayMode(mode); lit != 0) {
        SetLook(lit, PlayLook(lit, true));
    }
}

// Without a session a click changes nothing, not even the lights. The two step buttons keep the
// current play mode, and only the two play directions put the speed into the text.
void CControlBarModel::OnPlayButton(int id) {
    CServerSession* s = m_pOwner != nullptr ? m_pOwner->CurrentSession() : nullptr;
    if (s == nullptr) {
        return;
    }
    const int k = id - kFirstPlay;
    switch (id) {
        case kStop:
            s->Halt(CServerSession::kCodeHalt18);
            SetPlayMode(1);
            break;
        case kStepBack:
            s->StepFrame(false);
            break;
        case kPlayBack:
            s->SetDirection(false);
            SetPlayMode(3);
            break;
        case kPlayForward:
            s->SetDirection(true);
            SetPlayMode(4);
            break;
        case kStepForward:
            s->StepFrame(true);
            break;
        case kPause:
            s->Halt(CServerSession::kCodeHalt19);
            SetPlayMode(6);
            break;
        default:
            return;
    }
    ShowMode(kModeTexts[k], k, id == kPlayBack || id == kPlayForward);
}

// Repeats the click of the direction last played. The light is already right, so SetPlayMode
// returns at once, but the session gets its direction again. Other modes, such as stop or pause,
// are not resumed.
void CControlBarModel::ResumePlay(std::uint8_t resume) {
    if (resume != 1) {
        return;
    }
    if (m_nPlayMode == 3) {
        OnPlayButton(kPlayBack);
    } else if (m_nPlayMode == 4) {
        OnPlayButton(kPlayForward);
    }
}

// The order matters: the old light goes out, the speed drops to 1, and the forward click comes
// last so that its text is the one left showing. With no session that click returns early and the
// mode stays 0.
void CControlBarModel::StartPlay() {
    SetPlayMode(0);
    SetSpeed(1);
    OnPlayButton(kPlayForward);
}

void CControlBarModel::ResetSpeed() {
    // Only the lights depend on a change; the session is told 1x even when m_nSpeed is already 1.
    if (m_nSpeed != 1) {
        if (const int old = ButtonOfSpeed(m_nSpeed); old != 0) {
            SetLook(old, SpeedLook(old, false));
        }
        m_nSpeed = 1;
        const int button = ButtonOfSpeed(1);
        SetLook(button, SpeedLook(button, true));
    }
    // A window keeps the speed of its last playback; the new one starts at 1x.
    if (CServerSession* s = m_pOwner != nullptr ? m_pOwner->CurrentSession() : nullptr) {
        s->SetSpeed(1);
    }
}

// The two play direction buttons are left out and keep their enabled state.
void CControlBarModel::EnablePlayButtons(std::uint8_t enable) {
    for (int id : {kStop, kStepBack, kStepForward, kPause}) {
        SetEnabled(id, enable != 0);
    }
}

// Channels are passed on counted from 0, relays from 1. Only a relay click checks the enabled
// state here. An id outside the four groups does nothing.
void CControlBarModel::OnButton(int id) {
    if (IsChannel(id)) {
        if (m_pOwner != nullptr) {
            m_pOwner->SelectChannel(id - kFirstChannel);
        }
    } else if (IsRelay(id)) {
        if (m_pOwner != nullptr && At(id).enabled) {
            m_pOwner->Relay(id - kFirstRelay + 1);
        }
    } else if (IsSpeed(id)) {
        SetSpeed(SpeedOfButton(id));
    } else if (IsPlay(id)) {
        OnPlayButton(id);
    }
}
