/*
 * Holds what the channel panel shows as plain values and turns the operator's choices into one
 * video settings call. Refresh reads the selected tile and passes its values to EnableControls,
 * ShowFormat, ShowCodec and ShowModel, which set selections, texts, the view and button states and
 * then fire the changed hook. The Choose methods go the other way: they store an item and call
 * Apply, which sends all four settings together. List positions and device codes differ by small
 * offsets, and both directions must agree on them.
 */
#include "viewer/channels/CChannelPanelState.h"

#include "livewnd/pipeline/CLiveTileState.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/channels/IChannelCalls.h"
#include "viewer/channels/IChannelTile.h"
#include "viewer/session/CServerSession.h"

#include <algorithm>

namespace {

// The position is the size code: 0 for D1, 1 for HD1, 2 for CIF. The PAL sizes use the same order
// but start at code 4, and code 3 has no size.
const char* const kNtsc[3] = {"704 X 480(D1)", "704 X 240(HD1)", "352 X 240(CIF)"};
const char* const kPal[3] = {"704 X 576(D1)", "704 X 288(HD1)", "352 X 288(CIF)"};

QString Dash() {
    return QStringLiteral("-");
}

// An index of -1, meaning no selection, also gives the dash.
QString ItemOr(const QStringList& items, int item) {
    return item >= 0 && item < items.size() ? items.at(item) : Dash();
}

// The resolution sent for an item of the seven-item list (or for a code):
// one size code of the three, whatever the video standard.
std::uint8_t SentResolution(int item) {
    switch (item) {
        // Items 4 to 6 repeat the sizes of 0 to 2, so item 5 (PAL HD1) sends 1. Item 6, the dash
        // at 3 and unknown values fall through to 2, CIF.
        case 0:
        case 4:
            return 0;
        case 1:
        case 5:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

const std::array<CChannelPanelState::ButtonSpec, CChannelPanelState::kButtons>&
CChannelPanelState::Buttons() {
    // Row i belongs to entry i of m_buttons and to the dialog's button i, so the order must match
    // index constants such as kPause. The layout is two rows of five, 34 pixels apart across and
    // 36 down.
    static const std::array<ButtonSpec, kButtons> buttons = {{
        {1025, 1, 0, 11, 174, 256, 257, 485, 72},
        {1026, 2, 0, 45, 174, 515, 516, 514, 79},
        {1030, 3, 0, 79, 174, 471, 472, 510, 67},
        {1163, 4, 1, 113, 174, 506, 507, 513, 202},
        {1162, 5, 1, 147, 174, 508, 509, 511, 203},
        {1029, 6, 0, 11, 210, 469, 470, 512, 68},
        {1024, 7, 0, 45, 210, 249, 250, 487, 69},
        {1022, 8, 0, 79, 210, 260, 261, 486, 70},
        {1023, 9, 0, 113, 210, 268, 269, 484, 71},
        {1028, 10, 0, 147, 210, 467, 468, 483, 73},
    }};
    return buttons;
}

// calls is not owned and may be null, in which case Apply sends nothing.
CChannelPanelState::CChannelPanelState(Sources sources, IChannelCalls* calls)
    : m_sources(std::move(sources)), m_pCalls(calls) {
    m_resolutionItems = InitialResolutionItems();
    m_strResolution = QString::fromLatin1(kNtsc[2]);
    m_strFrameRate = FrameRateItems().at(1);
    m_strBitrate = QStringLiteral("0");
    m_strMode = QStringLiteral("MPEG4");
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i].normal = Buttons()[i].normal;
    }
}

// The dash at 0 makes the item number equal the frame rate, up to 30. The width of 2 pads single
// digits with a space.
QStringList CChannelPanelState::FrameRateItems() {
    QStringList items{Dash()};
    for (int n = 1; n <= 30; ++n) {
        items << QStringLiteral("%1 fps / 1 sec").arg(n, 2);
    }
    return items;
}

// The dash at 0 shifts the codes by one: bit rate code 0 is item 1, "Very high", and code 4 is
// item 5, "Very low".
QStringList CChannelPanelState::BitrateItems() {
    return {Dash(),
            QStringLiteral("Very high"),
            QStringLiteral("High"),
            QStringLiteral("Middle"),
            QStringLiteral("Low"),
            QStringLiteral("Very low")};
}

// The dash fills position 3, so in this list the item number is the resolution code itself, for
// example 6 for PAL CIF.
QStringList CChannelPanelState::InitialResolutionItems() {
    QStringList items;
    for (const char* t : kNtsc) {
        items << QString::fromLatin1(t);
    }
    items << Dash();
    for (const char* t : kPal) {
        items << QString::fromLatin1(t);
    }
    return items;
}

void CChannelPanelState::Changed() {
    if (m_changed) {
        m_changed();
    }
}

void CChannelPanelState::Init() {
    m_resolutionItems = InitialResolutionItems();
    // The dash is item 3 in the seven-item resolution list but item 0 in the other two.
    m_nResolutionSel = 3;
    m_nFrameRateSel = 0;
    m_nBitrateSel = 0;
    m_nPal = 0;
    m_view = View::ReadOnly;
    // Comes last because it fires the changed hook, which should find all the values above already
    // set.
    EnableControls(false);
}

// Does not fire the changed hook; Refresh and ShowModel do that after calling it.
void CChannelPanelState::SetView(View view) {
    m_view = view;
}

// Each setting shows either its static text or its input, never both. In the Mixed view only the
// frame rate can be edited, and the other three stay as text. Ids not listed here are always
// shown.
bool CChannelPanelState::IsControlShown(int id) const {
    switch (id) {
        case kListFrameRate:
            return m_view != View::ReadOnly;
        case kStaticFrameRate:
            return m_view == View::ReadOnly;
        case kListResolution:
        case kListBitrate:
        case kRadioMpeg4:
        case kRadioJpeg:
            return m_view == View::Editable;
        case kStaticResolution:
        case kStaticBitrate:
        case kStaticMode:
            return m_view != View::Editable;
        default:
            return true;
    }
}

QString CChannelPanelState::StaticText(int id) const {
    switch (id) {
        case kStaticResolution:
            return m_strResolution;
        case kStaticFrameRate:
            return m_strFrameRate;
        case kStaticBitrate:
            return m_strBitrate;
        case kStaticMode:
            return m_strMode;
        default:
            return QString();
    }
}

void CChannelPanelState::SetButtonEnabled(int index, bool enabled) {
    m_buttons[static_cast<std::size_t>(index)].enabled = enabled;
}

// Shows a toggle as on by using its pressed picture as the normal one. Whether the button is
// enabled is a separate matter.
void CChannelPanelState::ShowState(int index, bool on) {
    const ButtonSpec& spec = Buttons()[static_cast<std::size_t>(index)];
    m_buttons[static_cast<std::size_t>(index)].normal = on ? spec.pressed : spec.normal;
}

void CChannelPanelState::EnableControls(bool enable) {
    m_bListsEnabled = enable;
    for (int i = 0; i < kButtons; ++i) {
        SetButtonEnabled(i, enable);
    }
    // All four texts go back to dashes, so a caller with video must call ShowFormat and ShowCodec
    // afterwards.
    m_strResolution = m_strFrameRate = m_strBitrate = m_strMode = Dash();
    CServerSession* session = m_sources.currentSession ? m_sources.currentSession() : nullptr;
    CLiveTileState* live = m_pLive != nullptr ? m_pLive->LiveState() : nullptr;
    // Without an active session or a live tile the buttons simply keep the enabled state set
    // above, as for a selected gate tile.
    if (enable && session != nullptr && session->m_byState != CServerSession::kIdle &&
        live != nullptr) {
        if (session->m_byState == CServerSession::kFilePlayback) {
            SetButtonEnabled(kInfo, false);
        }
        ShowState(kPause, live->m_bPause != 0);
        ShowState(kDoubleSize, live->m_bDoubleSize != 0);
        ShowState(kInvert, m_pLive->GetInvert());
        // A tile already at double size keeps the button, so that it can be set back.
        if (live->m_bDoubleSize == 0 && session->m_bySplit == 1) {
            SetButtonEnabled(kDoubleSize, false);
        }
        if (live->m_bLive != 0) {
            ShowState(kKeyFrames, live->m_bIFrameOnly != 0);
            ShowState(kRecord, live->m_bRecordOn != 0);
        } else {
            SetButtonEnabled(kKeyFrames, false);
            SetButtonEnabled(kRecord, false);
            SetButtonEnabled(kPtz, false);
            SetButtonEnabled(kCameraMenu, false);
        }
    }
    Changed();
}

void CChannelPanelState::Refresh() {
    m_pLive = m_sources.selectedLive ? m_sources.selectedLive() : nullptr;
    if (m_pLive == nullptr) {
        m_pGate = m_sources.selectedGate ? m_sources.selectedGate() : nullptr;
    }
    CLiveTileState* live = m_pLive != nullptr ? m_pLive->LiveState() : nullptr;
    const bool hasVideo = live != nullptr && live->m_bHasVideo != 0;
    m_bShowsLiveVideo = hasVideo;
    if (hasVideo) {
        EnableControls(true);
    } else if (m_pGate == nullptr) {
        SetView(View::ReadOnly);
        EnableControls(false);
    } else {
        EnableControls(true);
    }
    if (!hasVideo) {
        return;
    }
    // These follow EnableControls because it would otherwise overwrite their texts and button
    // states.
    ShowFormat(live->m_nResolution, live->m_nFrameRate);
    // The state counts codecs as 1 for MPEG4 and 2 for JPEG, so any flag other than 1 is shown as
    // JPEG.
    ShowCodec(live->m_nBitrate, live->m_bMpeg4 == 1 ? 1 : 2);
    if (m_sources.servers) {
        for (CInfoServer* server : m_sources.servers()) {
            if (server != nullptr && server->m_nIndex == live->m_nServerIndex) {
                ShowModel(server->String2Model(), server->m_byCaps);
            }
        }
    }
}

// Replaces the resolution list with the three sizes of one standard. Code 5 selects PAL and item 5
// - 4 = 1, "704 X 288(HD1)". Code 3 also selects PAL but gives item -1, so nothing is selected and
// the text is a dash.
void CChannelPanelState::ShowFormat(int resolution, int frameRate) {
    m_nPal = resolution >= 3 ? 1 : 0;
    m_resolutionItems.clear();
    for (const char* t : m_nPal != 0 ? kPal : kNtsc) {
        m_resolutionItems << QString::fromLatin1(t);
    }
    const int item = m_nPal != 0 ? resolution - 4 : resolution;
    m_nResolutionSel = item >= 0 && item < m_resolutionItems.size() ? item : -1;
    m_strResolution = ItemOr(m_resolutionItems, m_nResolutionSel);
    const QStringList rates = FrameRateItems();
    m_nFrameRateSel = frameRate >= 0 && frameRate < rates.size() ? frameRate : -1;
    // A rate of 0 selects the dash item, while 31 selects nothing; both show a dash as text.
    m_strFrameRate = frameRate < 1 ? Dash() : ItemOr(rates, m_nFrameRateSel);
    Changed();
}

void CChannelPanelState::ShowCodec(int bitrate, int codec) {
    // Codec 1 gives radio 0 and codec 2 gives radio 1. Other values match neither radio.
    m_nCodecRadio = codec - 1;
    // Every JPEG picture stands alone, so showing key frames only has no meaning there.
    SetButtonEnabled(kKeyFrames, codec != 2);
    m_strMode = codec == 2 ? QStringLiteral("JPEG") : QStringLiteral("MPEG");
    const QStringList items = BitrateItems();
    // Code 0 becomes item 1, "Very high"; -1 becomes the dash; 5 becomes 6, past the end, so
    // nothing is selected.
    const int item = bitrate + 1;
    m_nBitrateSel = item >= 0 && item < items.size() ? item : -1;
    m_strBitrate = item < 1 ? Dash() : ItemOr(items, m_nBitrateSel);
    Changed();
}

void CChannelPanelState::ShowModel(std::uint16_t model, std::uint8_t caps) {
    bool devicePanels = true;
    if ((model >= 0x2001 && model <= 0x2002) || (model >= 0x4001 && model <= 0x4002)) {
        // For these models caps of 0 counts as everything allowed. Otherwise bit 0x01 allows
        // editing and bit 0x04 the PTZ and camera menu buttons, so caps of 0x04 gives a read-only
        // view with both buttons enabled.
        if (caps == 0 || (caps & 0x01) != 0) {
            SetView(View::Editable);
        } else {
            SetView(View::ReadOnly);
        }
        devicePanels = caps == 0 || (caps & 0x04) != 0;
    } else if (model == 0x8001) {
        SetView(View::Mixed);
    } else if (model == 0x8002 || model == 0x8003 || model == 0x9001) {
        SetView(View::ReadOnly);
    } else if (model == 0xFF00) {
        SetView(View::ReadOnly);
        devicePanels = false;
    } else {
        // An unknown model changes nothing: the view and both buttons stay as they were.
        return;
    }
    SetButtonEnabled(kPtz, devicePanels);
    SetButtonEnabled(kCameraMenu, devicePanels);
    Changed();
}

CChannelPanelState::VideoSettings CChannelPanelState::Settings() const {
    VideoSettings s;
    // Undoes the shift of the list: item 3, "Middle", sends 2. The dash and no selection both send
    // 0.
    s.bitrate = static_cast<std::uint8_t>(std::max(m_nBitrateSel - 1, 0));
    if (m_nResolutionSel >= 0) {
        // The refilled list holds one standard's three sizes; the first
        // list's items are the codes themselves.
        s.resolution = SentResolution(m_nResolutionSel);
    } else {
        // No item (after a code without a size): the tile's own last code.
        const CLiveTileState* live = m_pLive != nullptr ? m_pLive->LiveState() : nullptr;
        s.resolution = SentResolution(live != nullptr ? live->m_nResolution.load() : 2);
    }
    // The dash and no selection are sent as 1 frame per second, so 0 never goes out.
    s.frameRate = static_cast<std::uint8_t>(std::max(m_nFrameRateSel, 1));
    s.codec = m_nCodecRadio == 1 ? 2 : 1;
    return s;
}

// Looks up the selected tile again rather than relying on the last Refresh. False means nothing
// was sent; true means only that the call was made, not that the device took the settings.
bool CChannelPanelState::Apply() {
    IChannelTile* tile = m_sources.selectedLive ? m_sources.selectedLive() : nullptr;
    CLiveTileState* live = tile != nullptr ? tile->LiveState() : nullptr;
    if (live == nullptr || m_pCalls == nullptr || !m_sources.session) {
        return false;
    }
    // The tile's own session's server: the tree's selection may be another
    // device by now. A virtual server's places have no settings to change.
    CServerSession* session = m_sources.session(live->m_nSessionIndex);
    if (session == nullptr || session->m_pServer == nullptr || session->IsVirtual()) {
        return false;
    }
    // Must come before Settings, which falls back on this tile's resolution when no item is
    // selected.
    m_pLive = tile;
    const VideoSettings s = Settings();
    m_pCalls->SendVideoCtrl(*session->m_pServer, static_cast<std::uint16_t>(live->m_nChannel),
                            s.codec, s.resolution, s.frameRate, s.bitrate);
    return true;
}

// Like the other Choose methods, this does not fire the changed hook, because the control already
// shows the choice. The stored item stays even when Apply returns false.
bool CChannelPanelState::ChooseResolution(int item) {
    m_nResolutionSel = item;
    m_strResolution = ItemOr(m_resolutionItems, item);
    return Apply();
}

bool CChannelPanelState::ChooseFrameRate(int item) {
    m_nFrameRateSel = item;
    return Apply();
}

bool CChannelPanelState::ChooseBitrate(int item) {
    m_nBitrateSel = item;
    return Apply();
}

// The mode text and the key frames button do not follow here; they change when ShowCodec runs.
bool CChannelPanelState::ChooseCodec(int radio) {
    m_nCodecRadio = radio;
    return Apply();
}
