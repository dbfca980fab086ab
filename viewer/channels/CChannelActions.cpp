/*
 * Carries out the viewer's button commands on the selected tile or the current session, and keeps
 * button pictures and the channel panel in step with them. OnCommand maps a control id either to
 * ChannelAction, which works on the selected tile, or to calls on the session; HandleNotice feeds
 * video format and codec notices to the panel. The rest of the program is reached through the
 * callbacks in m_hooks, each tested before use, so an unset one only leaves out its effect. The
 * selected tile and the session are asked for on each call rather than stored, so a changed
 * selection is picked up at once.
 */
#include "viewer/channels/CChannelActions.h"

#include "livewnd/pipeline/CLiveTileState.h"
#include "livewnd/pipeline/LiveNotices.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/channels/CChannelPanelState.h"
#include "viewer/channels/ChannelTooltips.h"
#include "viewer/channels/IChannelTile.h"
#include "viewer/session/CServerSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Model numbers from this value up mark a virtual server, whose channels are carried by other
// servers in the list; DeviceInfoText then looks up the real one.
constexpr std::uint16_t kVirtualModel = 0xFF00;

// The mount point a folder lies on, asked at the nearest folder that exists
// (the record folder may not be made yet).
QString MountPointOf(const QString& folder) {
    QString path = QFileInfo(folder).absoluteFilePath();
    // Climbs one folder at a time: for /data/rec/today with only /data present, the storage is
    // asked at /data.
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        // The root is its own parent, so without this stop the loop would never end when the root
        // itself does not exist.
        if (parent == path) {
            break;
        }
        path = parent;
    }
    const QStorageInfo storage(path);
    return storage.isValid() ? storage.rootPath() : QDir::rootPath();
}

}  // namespace

// The panel may be null; RefreshPanel and HandleNotice check for it.
CChannelActions::CChannelActions(Hooks hooks, CChannelPanelState* panel)
    : m_hooks(std::move(hooks)), m_pPanel(panel) {}

QString CChannelActions::Text(int n) const {
    return m_hooks.text ? m_hooks.text(n) : QString();
}

void CChannelActions::RefreshPanel() {
    if (m_pPanel != nullptr) {
        m_pPanel->Refresh();
    }
}

void CChannelActions::SetBitmaps(int id, unsigned normal, unsigned selected, unsigned disabled) {
    if (m_hooks.setButtonBitmaps) {
        m_hooks.setButtonBitmaps(id, normal, selected, disabled);
    }
}

// Acts on the selected tile, a live tile being preferred to a gate tile. Actions that need live
// state test live, while pause, snapshot, print and invert accept either kind through any. The
// flag matters only to the two device panels, where 1 opens and any other value closes.
void CChannelActions::ChannelAction(int code, int flag) {
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    IChannelTile* gate = live == nullptr && m_hooks.selectedGate ? m_hooks.selectedGate() : nullptr;
    CLiveTileState* state = live != nullptr ? live->LiveState() : nullptr;
    // A live tile counts only when it has a state, so the cases below can use state wherever live
    // is set.
    if (state == nullptr) {
        live = nullptr;
    }
    IChannelTile* any = live != nullptr ? live : gate;
    auto show = [this](Pane pane, bool on) {
        if (m_hooks.showPane) {
            m_hooks.showPane(pane, on);
        }
    };
    // Only the low byte selects the action. Cases that break go on to RefreshPanel, because they
    // may change what the panel shows; cases that return skip it.
    switch (code & 0xFF) {
        case kActionInfo:
            ShowDeviceInfo();
            return;
        case kActionKeyFrames:
            if (live != nullptr) {
                // A toggle: a tile now on key frames only is asked for all frames, and any other
                // for key frames only.
                live->SetCHCmd(state->m_bIFrameOnly == 1 ? CServerSession::kCodeAllFrames
                                                         : CServerSession::kCodeKeyFramesOnly,
                               true, 0);
            }
            break;
        case kActionRecord:
            if (live != nullptr) {
                if (state->m_bRecordOn != 0) {
                    live->RecordEnd();
                    live->SelectChannel();
                } else {
                    live->RecordStart();
                }
            }
            break;
        case kActionPtz:
        case kActionCameraMenu: {
            const Pane device = (code & 0xFF) == kActionPtz ? Pane::Ptz : Pane::CameraMenu;
            // Opening needs a selected tile; closing does not.
            if (flag == 1 && any == nullptr) {
                return;
            }
            // When this hook is set it takes over the whole switch, and the pane handling below is
            // only the fallback.
            if (m_hooks.devicePanel) {
                m_hooks.devicePanel(code & 0xFF, flag == 1 ? 1 : 0);
                return;
            }
            if (flag == 1) {
                // The old pane is hidden before the new one is shown, here and on the way back, so
                // both are not asked to show at the same time.
                show(Pane::Channel, false);
                show(device, true);
                // The camera menu is refreshed only after its pane has been shown.
                if (device == Pane::CameraMenu && m_hooks.refreshCameraMenu) {
                    m_hooks.refreshCameraMenu();
                }
            } else {
                // The way back works even when the selection went meanwhile,
                // so the panel area never stays without its channel panel.
                show(device, false);
                show(Pane::Channel, true);
            }
            return;
        }
        case kActionPause:
            if (any != nullptr) {
                any->SetPause(!any->IsPaused());
            }
            break;
        case kActionDoubleSize:
            if (live != nullptr) {
                live->SetChangeSizeCmd();
            }
            break;
        case kActionSnapshot:
            if (any != nullptr) {
                any->SaveJpeg();
            }
            return;
        case kActionPrint:
            if (any != nullptr && m_hooks.print) {
                m_hooks.print();
            }
            return;
        case kActionInvert:
            if (any != nullptr) {
                any->SetInvert(!any->GetInvert());
            }
            break;
        default:
            return;
    }
    RefreshPanel();
}

// Lists the same ids that OnCommand handles, without running anything. A command added to one
// switch has to be added to the other, or the two will disagree.
bool CChannelActions::IsCommand(int id) {
    switch (id) {
        case 1025:
        case 1271:
        case 1030:
        case 1201:
        case 1202:
        case 1203:
        case 1204:
        case 1205:
        case 1272:
        case 1012:
        case 1021:
        case 1200:
            return true;
        default:
            return false;
    }
}

void CChannelActions::SkinPauseButton() {
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    if (CLiveTileState* s = live != nullptr ? live->LiveState() : nullptr) {
        // While paused, the normal picture is the same as the selected one, 530, so the button
        // keeps its pressed look; otherwise it is 533. Without a live tile the pictures stay as
        // they were.
        if (s->m_bPause != 0) {
            SetBitmaps(1201, 530, 530, 534);
        } else {
            SetBitmaps(1201, 533, 530, 534);
        }
    }
}

void CChannelActions::SkinDoubleSizeButton() {
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    if (CLiveTileState* s = live != nullptr ? live->LiveState() : nullptr) {
        // Follows the pause button's pattern: 521 serves as both normal and selected picture while
        // double size is on.
        if (s->m_bDoubleSize != 0) {
            SetBitmaps(1202, 521, 521, 523);
        } else {
            SetBitmaps(1202, 522, 521, 523);
        }
    }
}

void CChannelActions::SkinInvertButton() {
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    // Inverting works on gate tiles as well, so a live tile without state gives way to the
    // selected gate tile instead of ending the update.
    if (live != nullptr && live->LiveState() == nullptr) {
        live = nullptr;
    }
    IChannelTile* tile =
        live != nullptr ? live : (m_hooks.selectedGate ? m_hooks.selectedGate() : nullptr);
    if (tile == nullptr) {
        return;
    }
    if (tile->GetInvert()) {
        SetBitmaps(1205, 518, 518, 520);
    } else {
        SetBitmaps(1205, 519, 518, 520);
    }
}

// Returns true for each id it knows, even when there is no tile or session to act on; false means
// only that the id is not one of these commands.
bool CChannelActions::OnCommand(int id) {
    CServerSession* session = m_hooks.currentSession ? m_hooks.currentSession() : nullptr;
    switch (id) {
        case 1025:
            ChannelAction(kActionInfo, 0);
            return true;
        case 1271:
            ChannelAction(kActionKeyFrames, 0);
            return true;
        case 1030:
            ChannelAction(kActionRecord, 0);
            return true;
        case 1201:
            ChannelAction(kActionPause, 0);
            // Skinned after the action, because the picture is chosen from the tile's state as it
            // stands at that moment. The same order holds for double size and invert.
            SkinPauseButton();
            return true;
        case 1202:
            ChannelAction(kActionDoubleSize, 0);
            SkinDoubleSizeButton();
            return true;
        case 1203:
            ChannelAction(kActionSnapshot, 0);
            return true;
        case 1204:
            ChannelAction(kActionPrint, 0);
            return true;
        case 1205:
            ChannelAction(kActionInvert, 0);
            SkinInvertButton();
            return true;
        case 1272:
            if (session != nullptr) {
                // This toggle goes to the whole session, unlike 1271, which changes only the
                // selected tile. Any value other than 1 counts as all frames.
                if (session->m_bKeyFrameOnly != 1) {
                    session->KeyFrameOnly();
                } else {
                    session->AllFrames();
                }
            }
            return true;
        case 1012:
            if (session != nullptr) {
                if (session->m_bLineOff != 0) {
                    session->LineOn();
                } else {
                    session->LineOff();
                }
            }
            return true;
        case 1021:
            // Session recording is switched only in the live state; otherwise the command is taken
            // but nothing changes.
            if (session != nullptr && session->m_byState == CServerSession::kLive) {
                if (session->m_bRecord != 0) {
                    session->RecordEnd();
                    // The normal picture returns to 271 when recording ends. While recording it is
                    // 272, the same as the selected picture.
                    SetBitmaps(1021, 271, 272, 270);
                } else {
                    session->RecordStart();
                    SetBitmaps(1021, 272, 272, 270);
                }
                RefreshPanel();
            }
            return true;
        case 1200:
            ShowDiskSpace();
            return true;
        default:
            return false;
    }
}

// Returns true for both video notices even when they are not used, and false for other messages.
// The notice is shown only if wParam matches the selected live tile's NoticeId, so streams of
// other tiles do not overwrite the panel.
bool CChannelActions::HandleNotice(unsigned message, platform::WPARAM wParam,
                                   platform::LPARAM lParam) {
    if (message != WM_LIVE_VIDEO_FORMAT && message != WM_LIVE_VIDEO_CODEC) {
        return false;
    }
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    if (live == nullptr || live->LiveState() == nullptr || live->NoticeId() != wParam ||
        m_pPanel == nullptr) {
        return true;
    }
    if (!m_pPanel->ShowsLiveVideo() && live->LiveState()->m_bHasVideo != 0) {
        // The tile was selected before its video came: the first notices of
        // a stream find the panel still read-only, so it takes the whole
        // tile now, as when the tile is selected.
        m_pPanel->Refresh();
    }
    // Two fields share lParam: bits 5 to 7, and the low bits beneath them. The format notice reads
    // five low bits and the codec notice four, so 0x57 gives 2 and 23 as a format but 2 and 7 as a
    // codec.
    const auto bits = static_cast<unsigned>(lParam);
    if (message == WM_LIVE_VIDEO_FORMAT) {
        m_pPanel->ShowFormat(static_cast<int>((bits >> 5) & 0x7), static_cast<int>(bits & 0x1F));
    } else {
        m_pPanel->ShowCodec(static_cast<int>((bits >> 5) & 0x7), static_cast<int>(bits & 0xF));
    }
    return true;
}

// Gathers the facts about the selected tile and its server and has them turned into markup.
// Without a session or a tile the result is empty and the anchor is left untouched, which
// ShowDeviceInfo takes as nothing to show.
QString CChannelActions::DeviceInfoText(QPoint* anchor) const {
    CServerSession* session = m_hooks.currentSession ? m_hooks.currentSession() : nullptr;
    IChannelTile* live = m_hooks.selectedLive ? m_hooks.selectedLive() : nullptr;
    if (live != nullptr && live->LiveState() == nullptr) {
        live = nullptr;
    }
    IChannelTile* gate = live == nullptr && m_hooks.selectedGate ? m_hooks.selectedGate() : nullptr;
    IChannelTile* tile = live != nullptr ? live : gate;
    if (session == nullptr || tile == nullptr) {
        return QString();
    }
    CLiveTileState* state = live != nullptr ? live->LiveState() : nullptr;
    if (anchor != nullptr) {
        // A height of 768 stands in when no hook supplies the screen's height.
        const int height = m_hooks.screenHeight ? m_hooks.screenHeight() : 768;
        *anchor = kxchannels::DeviceInfoAnchor(tile->WindowRect(), height, session->m_bySplit,
                                               state != nullptr && state->m_bDoubleSize != 0);
    }
    const CInfoServer* server = session->m_pServer;
    const bool isVirtual = server != nullptr && server->String2Model() >= kVirtualModel;
    kxchannels::DeviceInfo info;
    // Without a live state the chosen tile is a gate tile, so the text describes the gateway and
    // no channel is filled in.
    info.gateway = state == nullptr;
    if (state != nullptr) {
        // On a virtual server the channel is known by its place there; on a real server by its own
        // number.
        info.channel = isVirtual ? state->m_nPlaceIndex.load() : state->m_nChannel.load();
        info.channelName = tile->ChannelName();
    }
    if (server != nullptr) {
        info.groupName = m_hooks.groupName ? m_hooks.groupName(*server) : QString();
        info.serverName = server->m_strName;
    }
    info.virtualServer = isVirtual;
    if (isVirtual) {
        // The real server that carries the channel, found in the list by the
        // place object's index.
        info.hasDetails = false;
        // Place indexes count from 1 and slots from 0, so place 1 is slot 0. A missing state gives
        // -1, which the range check below rejects along with place 0.
        const int slot = state != nullptr ? state->m_nPlaceIndex - 1 : -1;
        const CInfoServer* place =
            slot >= 0 && slot < CServerSession::kPlaces ? session->ChannelServer(slot) : nullptr;
        if (place != nullptr && m_hooks.servers) {
            // The details stay off unless a server with the same index is found. The loop does not
            // stop at a match, so if two servers shared an index the later one would be used.
            for (const CInfoServer* real : m_hooks.servers()) {
                if (real != nullptr && real->m_nIndex == place->m_nIndex) {
                    info.hasDetails = true;
                    info.detailName = real->m_strName;
                    info.address = real->GetServerIP();
                    // The stored channel counts from 0 and the text from 1, so a stored 0 is given
                    // as channel 1.
                    info.realChannel = session->m_nRealChannel[static_cast<std::size_t>(slot)] + 1;
                    info.model = real->String2Model();
                    info.memo = real->m_strMemo;
                }
            }
        }
    } else if (server != nullptr) {
        // A real server describes itself, so no search of the list is needed; the port is filled
        // in only on this path.
        info.address = server->GetServerIP();
        info.port = server->m_nPort;
        info.model = server->String2Model();
        info.memo = server->m_strMemo;
    }
    return kxchannels::DeviceInfoMarkup(info, [this](int n) { return Text(n); });
}

void CChannelActions::ShowDeviceInfo() {
    QPoint anchor;
    const QString text = DeviceInfoText(&anchor);
    if (!text.isEmpty() && m_hooks.showTooltip) {
        // Without the fullScreen hook the tooltip is shown as for a normal window.
        m_hooks.showTooltip(anchor, text, m_hooks.fullScreen && m_hooks.fullScreen());
    }
}

QString CChannelActions::DiskSpaceText(QPoint* anchor) const {
    kxchannels::DiskInfo disk;
    disk.recordFolder = m_hooks.recordFolder ? m_hooks.recordFolder() : QString();
    // The drive comes from the nearest existing folder, so it can be named even before the record
    // folder is made.
    disk.drive = MountPointOf(disk.recordFolder);
    if (m_hooks.diskSpace) {
        // The hook may return no result; the byte counts then keep the defaults of DiskInfo.
        if (const auto bytes = m_hooks.diskSpace(disk.recordFolder)) {
            disk.totalBytes = bytes->total;
            disk.freeBytes = bytes->free;
        }
    }
    if (anchor != nullptr) {
        *anchor = m_hooks.buttonRect ? m_hooks.buttonRect(1200).center() : QPoint();
    }
    return kxchannels::DiskSpaceMarkup(disk, [this](int n) { return Text(n); });
}

void CChannelActions::ShowDiskSpace() {
    QPoint anchor;
    const QString text = DiskSpaceText(&anchor);
    // DiskSpaceText has no early exit for a missing selection, so the text is passed on without
    // the empty check that ShowDeviceInfo makes.
    if (m_hooks.showTooltip) {
        m_hooks.showTooltip(anchor, text, false);
    }
}
