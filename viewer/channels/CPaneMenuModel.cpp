/*
 * Builds the two context menus as nested item lists and words their close and tab entries. Both
 * public builders go through Build, which reads only the given Facts and adds, in order, the tile
 * and session part, the close item, the tabs, the layouts and the window commands. Which parts
 * appear or are greyed depends on the current tab's state, the device model and the selected tile.
 * Texts come from the caller's function or, when that is empty, from UiText. Find looks up an item
 * in a finished menu.
 */
#include "viewer/channels/CPaneMenuModel.h"

#include "common/db/CUiStringTable.h"

namespace {

enum TextId {
    kTextExit = 55,
    kTextPrevPage = 59,
    kTextNextPage = 64,
    kTextFullScreen = 65,
    kTextSequence = 66,
    kTextPause = 68,
    kTextDoubleSize = 69,
    kTextSnapshot = 70,
    kTextPrint = 71,
    kTextInformation = 72,
    kTextInvert = 73,
    kTextRecordStop = 74,
    kTextRecordStart = 75,
    kTextLineOn = 76,
    kTextLineOff = 77,
    kTextAllFrames = 78,
    kTextKeyFrames = 79,
    kTextChannelMenu = 80,
    kTextSessionMenu = 81,
    kTextCloseLive = 82,
    kTextLayoutMenu = 83,
};

// Session states (CServerSession::m_byState).
constexpr int kIdle = 0;
constexpr int kLive = 1;
constexpr int kSearch = 2;
constexpr int kBackupPlayback = 3;
constexpr int kRecordPlayback = 4;
constexpr int kCopySearch = 5;
constexpr int kFilePlayback = 6;
constexpr int kGateway = 11;

PaneMenuItem Item(int id, const QString& text, int icon = 0, bool checked = false,
                  bool enabled = true) {
    PaneMenuItem item;
    item.id = id;
    item.text = text;
    item.icon = icon;
    item.checked = checked;
    item.enabled = enabled;
    return item;
}

PaneMenuItem Separator() {
    PaneMenuItem item;
    item.separator = true;
    return item;
}

// The children must not be empty: IsSubMenu tests just that, and an empty one would pass for an
// ordinary item with id 0.
PaneMenuItem SubMenu(const QString& text, std::vector<PaneMenuItem> children) {
    PaneMenuItem item;
    item.text = text;
    item.children = std::move(children);
    return item;
}

// The pattern is a copy, so the caller's text is untouched; a pattern without "%s" comes back as
// it is and the name is then not shown.
QString Format(QString pattern, const QString& name) {
    return pattern.replace(QStringLiteral("%s"), name);
}

// A one-channel device (a single-input video server or a camera) has no
// double size while it streams live.
bool SingleChannel(std::uint16_t model) {
    // Both ends of the range count: 0x4001 and 0x7FFF match, 0x4000 and 0x8000 do not.
    return model == 0x2001 || (model >= 0x4001 && model <= 0x7FFF);
}

}  // namespace

QString CPaneMenuModel::CloseText(int state, const QString& serverName, bool gateway,
                                  const Texts& texts) {
    const auto text = [&](int n) { return texts ? texts(n) : UiText(n); };
    if (state == kIdle) {
        return QString();
    }
    if (state == kCopySearch) {
        return QStringLiteral("Copy Search close");
    }
    // The close command treats every later playback state as a file
    // playback; its text does the same.
    if (state >= kFilePlayback && state <= 10) {
        return QStringLiteral("File Search close");
    }
    // Tested after the copy search and file states, so those keep their own texts in the gateway
    // menu too, but before the switch, so states 2 to 4 get the live text there.
    if (gateway) {
        return Format(text(kTextCloseLive), serverName);
    }
    switch (state) {
        case kSearch:
            return Format(QStringLiteral("%s DVR Search close"), serverName);
        case kBackupPlayback:
            return Format(QStringLiteral("%s Backup Search close"), serverName);
        case kRecordPlayback:
            return Format(QStringLiteral("%s Record Search close"), serverName);
        default:
            return Format(text(kTextCloseLive), serverName);
    }
}

// Tabs count from 0 but are shown from 1: tab 1 in state 2 with server "Lobby" gives "2 (Search -
// Lobby)". The name is filled in last, so a "%1" inside it stays as typed. States without a case
// of their own read as a file search.
QString CPaneMenuModel::TabText(int tab, const Tab& t) {
    const int n = tab + 1;
    switch (t.state) {
        case kIdle:
            return QStringLiteral("Server %1").arg(n);
        case kLive:
        case kGateway:
            return QStringLiteral("%1 (Live - %2)").arg(n).arg(t.serverName);
        case kSearch:
        case kBackupPlayback:
        case kRecordPlayback:
            return QStringLiteral("%1 (Search - %2)").arg(n).arg(t.serverName);
        case kCopySearch:
            return QStringLiteral("%1 (Copy Search)").arg(n);
        default:
            return QStringLiteral("%1 (File Search)").arg(n);
    }
}

std::vector<PaneMenuItem> CPaneMenuModel::BuildLiveMenu(const Facts& facts, const Texts& texts) {
    return Build(facts, false, texts);
}

std::vector<PaneMenuItem> CPaneMenuModel::BuildGatewayMenu(const Facts& facts, const Texts& texts) {
    return Build(facts, true, texts);
}

std::vector<PaneMenuItem> CPaneMenuModel::Build(const Facts& f, bool gateway, const Texts& texts) {
    std::vector<PaneMenuItem> menu;
    // Covers -1 for no session and also keeps the index into the tabs below in range.
    if (f.currentTab < 0 || f.currentTab >= static_cast<int>(f.tabs.size())) {
        return menu;
    }
    const auto text = [&](int n) { return texts ? texts(n) : UiText(n); };
    const Tab& cur = f.tabs[static_cast<std::size_t>(f.currentTab)];
    const int state = cur.state;
    const bool tileSelected = gateway ? f.gateSelected : f.liveSelected;

    // Without a selected tile the information item and both the channel and session sub-menus are
    // left out; the rest of the menu is still built.
    if (state != kIdle && tileSelected) {
        menu.push_back(
            Item(kInformation, text(kTextInformation), 449, false, state != kFilePlayback));
        std::vector<PaneMenuItem> channel;
        // Greyed only when all three hold: a state below 5, no virtual server and a one-channel
        // model. Model 0x4001 is greyed in states 1 to 4 and enabled again in state 5.
        const bool doubleEnabled =
            !(state < kCopySearch && !f.virtualServer && SingleChannel(f.model));
        if (gateway) {
            // The gateway tile keeps no double-size state and its invert
            // state is not shown.
            channel.push_back(Item(kDoubleSize, text(kTextDoubleSize), 444, false, doubleEnabled));
            channel.push_back(Item(kSnapshot, text(kTextSnapshot), 450));
            channel.push_back(Item(kPrint, text(kTextPrint), 454));
            channel.push_back(Item(kInvert, text(kTextInvert)));
            channel.push_back(Separator());
            channel.push_back(Item(kTilePause, text(kTextPause), 0, f.gatePaused));
            channel.push_back(Separator());
        } else {
            const LiveTile& t = f.live;
            channel.push_back(
                Item(kDoubleSize, text(kTextDoubleSize), 444, t.doubleSize, doubleEnabled));
            channel.push_back(Item(kSnapshot, text(kTextSnapshot), 450));
            channel.push_back(Item(kPrint, text(kTextPrint), 454));
            channel.push_back(Item(kInvert, text(kTextInvert), 0, t.invert));
            channel.push_back(Separator());
            channel.push_back(Item(kTilePause, text(kTextPause), 0, t.pause));
            // Recording, line and key-frame items exist only for a tile with a live stream. Their
            // texts name what a click will do, not what is on: a recording tile offers the stop
            // text and is checked as well.
            if (t.live) {
                channel.push_back(Item(kTileRecord,
                                       text(t.recordOn ? kTextRecordStop : kTextRecordStart), 0,
                                       t.recordOn));
            }
            channel.push_back(Separator());
            if (t.live) {
                channel.push_back(Item(kTileLine, text(t.lineOff ? kTextLineOn : kTextLineOff)));
                channel.push_back(
                    Item(kTileKeyFrames, text(t.iFrameOnly ? kTextAllFrames : kTextKeyFrames)));
            }
        }
        menu.push_back(SubMenu(text(kTextChannelMenu), std::move(channel)));
        menu.push_back(Separator());

        std::vector<PaneMenuItem> session;
        session.push_back(Item(kTabPause, text(kTextPause), 452, f.pause));
        // Only state 1 gets these; a gateway session in state 11 has just the pause item here.
        if (state == kLive) {
            session.push_back(Item(kTabRecord, text(f.record ? kTextRecordStop : kTextRecordStart),
                                   443, f.record));
            session.push_back(Separator());
            session.push_back(Item(kTabLine, text(f.lineOff ? kTextLineOn : kTextLineOff)));
            session.push_back(
                Item(kTabKeyFrames, text(f.keyFrameOnly ? kTextAllFrames : kTextKeyFrames)));
        }
        menu.push_back(SubMenu(text(kTextSessionMenu), std::move(session)));
        menu.push_back(Separator());
    }

    if (state != kIdle) {
        menu.push_back(Item(kClose, CloseText(state, cur.serverName, gateway, texts)));
        menu.push_back(Separator());
    }

    // Every tab is listed, idle ones too. The tab index is carried in the id, so tabs 0 to 4 use
    // 1361 to 1365.
    for (int tab = 0; tab < static_cast<int>(f.tabs.size()); ++tab) {
        menu.push_back(Item(kFirstTab + tab, TabText(tab, f.tabs[static_cast<std::size_t>(tab)]), 0,
                            tab == f.currentTab));
    }
    menu.push_back(Separator());

    // Layouts are limited only in state 1, and there not for a virtual server unless this is the
    // gateway menu. The single-pane layout is never greyed.
    bool four = true;
    bool nine = true;
    bool sixteen = true;
    if (state == kLive && (gateway || !f.virtualServer)) {
        // Tested before the wider range that also holds 0x8003, so this model loses only the 16
        // layout, even with quad set.
        if (f.model == 0x8003) {
            sixteen = false;
        } else if (gateway || f.model >= 0x8000) {
            if (f.quad) {
                nine = false;
                sixteen = false;
            }
        } else if (SingleChannel(f.model)) {
            four = false;
            nine = false;
            sixteen = false;
        } else {
            // What is left are models below 0x8000 with several channels: 0x2002, for example,
            // keeps layouts 1 and 4.
            nine = false;
            sixteen = false;
        }
    }
    // f.split counts panes along one side, so 3 checks the 9 layout. The check mark ignores the
    // limits above, so a greyed layout can still be checked.
    std::vector<PaneMenuItem> layout;
    layout.push_back(Item(kSplit1, QStringLiteral("%1").arg(1), 442, f.split == 1));
    layout.push_back(Item(kSplit4, QStringLiteral("%1").arg(4), 445, f.split == 2, four));
    layout.push_back(Item(kSplit9, QStringLiteral("%1").arg(9), 446, f.split == 3, nine));
    layout.push_back(Item(kSplit16, QStringLiteral("%1").arg(16), 459, f.split == 4, sixteen));
    layout.push_back(Separator());
    layout.push_back(Item(kPrevPage, text(kTextPrevPage), 453));
    layout.push_back(Item(kNextPage, text(kTextNextPage), 451));
    menu.push_back(SubMenu(text(kTextLayoutMenu), std::move(layout)));

    menu.push_back(Item(kFullScreen, text(kTextFullScreen), 448, f.fullScreen));
    menu.push_back(Item(kSequence, text(kTextSequence), 0, f.sequencing));
    menu.push_back(Separator());
    menu.push_back(Item(kExit, text(kTextExit)));
    return menu;
}

// Goes depth first and returns the first match in menu order. Separators and sub-menu entries
// never match, so their id 0 cannot be found by accident. The pointer leads into the given menu
// and is valid only while that menu lives unchanged.
const PaneMenuItem* CPaneMenuModel::Find(const std::vector<PaneMenuItem>& menu, int id) {
    for (const PaneMenuItem& item : menu) {
        if (!item.separator && !item.IsSubMenu() && item.id == id) {
            return &item;
        }
        if (const PaneMenuItem* inner = Find(item.children, id)) {
            return inner;
        }
    }
    return nullptr;
}
