// The two context menus of the video area as plain data: the live menu
// (live tiles and logo panes) and the gateway menu, built from what the
// current tab, the selected tile and the main window show at the moment of
// the click. CPaneMenu shows a model as a CMenuXP; tests read it directly.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct PaneMenuItem {
    // The command id; 0 for a separator or a sub-menu.
    int id = 0;
    QString text;
    // The icon's number (:/bmp/<n>.png); 0 for none.
    int icon = 0;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    // A sub-menu when not empty.
    std::vector<PaneMenuItem> children;

    bool IsSubMenu() const { return !children.empty(); }
};

class CPaneMenuModel {
public:
    // Command ids the menus carry.
    enum Command {
        kExit = 1000,
        kPrevPage = 1017,
        kNextPage = 1018,
        kFullScreen = 1019,
        kTileLine = 1020,
        kTabRecord = 1021,
        kInformation = 1025,
        kTileRecord = 1030,
        kSequence = 1032,
        kTabLine = 1012,
        kTabPause = 1078,
        kClose = 1079,
        kSplit1 = 1095,
        kSplit4 = 1096,
        kSplit9 = 1097,
        kSplit16 = 1098,
        kTilePause = 1201,
        kDoubleSize = 1202,
        kSnapshot = 1203,
        kPrint = 1204,
        kInvert = 1205,
        kTileKeyFrames = 1271,
        kTabKeyFrames = 1272,
        kFirstTab = 1361,
    };

    struct Tab {
        int state = 0;
        // The name of the tab's server; empty without one.
        QString serverName;
    };

    // The selected live tile's flags.
    struct LiveTile {
        bool live = true;  // m_bLive: a live stream, not a search or a file
        bool doubleSize = false;
        bool invert = false;
        bool pause = false;
        bool recordOn = false;
        bool lineOff = false;
        bool iFrameOnly = false;
    };

    // What a menu is built from.
    struct Facts {
        // The current tab; -1 when there is no current session (no menu).
        int currentTab = -1;
        std::array<Tab, 5> tabs{};
        // The current session.
        std::uint16_t model = 0;
        bool virtualServer = false;
        bool quad = false;
        bool pause = false;
        bool record = false;
        bool lineOff = false;
        bool keyFrameOnly = false;
        int split = 4;
        // The selected tile (at most one of the two).
        bool liveSelected = false;
        LiveTile live;
        bool gateSelected = false;
        bool gatePaused = false;
        // The main window.
        bool fullScreen = false;
        bool sequencing = false;
    };

    // UI texts by number; the program's table by default.
    using Texts = std::function<QString(int)>;

    // The live menu, empty without a current session.
    static std::vector<PaneMenuItem> BuildLiveMenu(const Facts& facts, const Texts& texts = {});
    static std::vector<PaneMenuItem> BuildGatewayMenu(const Facts& facts, const Texts& texts = {});

    // The close item's text of the current session; the server tab item's
    // text of a tab (0-4).
    static QString CloseText(int state, const QString& serverName, bool gateway,
                             const Texts& texts = {});
    static QString TabText(int tab, const Tab& t);

    // The item with an id, searched through the sub-menus; null when none.
    static const PaneMenuItem* Find(const std::vector<PaneMenuItem>& menu, int id);

private:
    static std::vector<PaneMenuItem> Build(const Facts& facts, bool gateway, const Texts& texts);
};
