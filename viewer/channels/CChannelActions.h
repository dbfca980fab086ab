// The ten channel actions on the selected tile (information, key frames
// only, record, PTZ panel, camera menu, pause, double size, snapshot, print,
// invert), the main window's commands that run them or toggle a whole tab
// (key frames only 1272, line 1012, record 1021) and the disk space tooltip
// (1200), and the tiles' format and codec notices for the channel panel.
//
// The main window, its context menus, the channel panel and the PTZ panel
// all come here. What only the main window can do (show a tooltip, swap the
// panels, reskin its buttons, print) is reached through hooks, so the rules
// run without a display.
#pragma once

#include "platform/notice.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CChannelPanelState;
class CInfoServer;
class CServerSession;
class IChannelTile;

class CChannelActions {
public:
    enum Action {
        kActionInfo = 1,
        kActionKeyFrames = 2,
        kActionRecord = 3,
        kActionPtz = 4,
        kActionCameraMenu = 5,
        kActionPause = 6,
        kActionDoubleSize = 7,
        kActionSnapshot = 8,
        kActionPrint = 9,
        kActionInvert = 10,
    };
    // The panels that share the panel area.
    enum class Pane { Channel, Ptz, CameraMenu };

    struct Hooks {
        std::function<IChannelTile*()> selectedLive;
        std::function<IChannelTile*()> selectedGate;
        std::function<CServerSession*()> currentSession;
        // The device list, for the real server behind a virtual place.
        std::function<std::vector<CInfoServer*>()> servers;
        // The group name of a server of the list.
        std::function<QString(const CInfoServer&)> groupName;
        // UI texts.
        std::function<QString(int)> text;
        // Shows or hides one of the panels of the panel area.
        std::function<void(Pane, bool)> showPane;
        // Action 5 with flag 1: the camera menu is brought up to date.
        std::function<void()> refreshCameraMenu;
        // When set, actions 4 and 5 swap the panels through this instead
        // (the owner of the PTZ panel and the camera menu does it).
        std::function<void(int action, int flag)> devicePanel;
        // Action 9: the print dialog for the selected tile.
        std::function<void()> print;
        // Shows the mark-up in the main window's tooltip window at a point
        // of its client area (direction 3, no icon); raised: in full screen
        // the tooltip window is first put above every other window.
        std::function<void(const QPoint&, const QString&, bool raised)> showTooltip;
        std::function<bool()> fullScreen;
        // The screen's height, which the device tooltip's anchor reads.
        std::function<int()> screenHeight;
        // A main window button's bitmaps (normal / selected / disabled), and
        // its rectangle in the client area.
        std::function<void(int id, unsigned, unsigned, unsigned)> setButtonBitmaps;
        std::function<QRect(int id)> buttonRect;
        // The record folder and its disk (total and free bytes; nothing when
        // the disk cannot be asked).
        std::function<QString()> recordFolder;
        struct DiskBytes {
            std::uint64_t total = 0;
            std::uint64_t free = 0;
        };
        std::function<std::optional<DiskBytes>(const QString&)> diskSpace;
    };

    // panel: the channel panel's state (may be null until it is made).
    CChannelActions(Hooks hooks, CChannelPanelState* panel);

    void SetPanel(CChannelPanelState* panel) { m_pPanel = panel; }

    // Runs an action (code: its low byte counts; flag: actions 4 and 5).
    void ChannelAction(int code, int flag);

    // A main window command: 1025, 1271, 1030, 1201-1205, 1272, 1012, 1021,
    // 1200. False for any other id.
    bool OnCommand(int id);
    static bool IsCommand(int id);

    // WM_LIVE_VIDEO_FORMAT and WM_LIVE_VIDEO_CODEC: shown when they come from
    // the selected live tile; when the panel was refreshed before that
    // tile's video came, it is refreshed first. False for other messages.
    bool HandleNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);

    void RefreshPanel();

    // The two tooltips' text as they would be shown now (empty when nothing
    // would be shown), for the commands and for tests.
    QString DeviceInfoText(QPoint* anchor) const;
    QString DiskSpaceText(QPoint* anchor) const;

private:
    void ShowDeviceInfo();
    void ShowDiskSpace();
    void SkinPauseButton();
    void SkinDoubleSizeButton();
    void SkinInvertButton();
    void SetBitmaps(int id, unsigned normal, unsigned selected, unsigned disabled);
    QString Text(int n) const;

    Hooks m_hooks;
    CChannelPanelState* m_pPanel;
};
