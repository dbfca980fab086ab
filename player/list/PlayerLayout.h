// The player window's geometry as plain functions: the skin pieces for a
// window size, the buttons, the list and video areas, and where the playback
// window goes for a zoom mode.
#pragma once

#include <QRect>

#include <vector>

namespace player {

constexpr int kMinWidth = 1083;
constexpr int kMinHeight = 750;
constexpr int kCornerRound = 12;
// The width above which a doubled picture no longer fits the video area.
constexpr int kMaxZoom2Width = 704;

struct Place {
    int id;
    QRect rect;
    bool visible = true;
};

// Skin statics and the position slider (1051) for a window of w x h.
std::vector<Place> SkinLayout(int w, int h, bool maximised);
// The three title-bar buttons: minimise, maximise, exit.
std::vector<Place> TitleButtons(int w);

struct ToolButton {
    int id;
    QRect rect;
    const char* tooltip;  // as stored; null for none
};
// The 21 tool buttons below the title bar.
const std::vector<ToolButton>& ToolButtons();

// The list (1002) and the video area (1014) for a window of w x h.
QRect ListRect(int w, int h);
QRect VideoRect(int w, int h);

// The playback window at start: 354 x 242, a little above the video area's
// centre.
QRect InitialPlayRect(const QRect& video);
// The playback window for a zoom mode (1 picture size, 2 twice, 4 the whole
// area), centred; the window is the view plus a one-pixel border.
QRect PlayRect(const QRect& video, int pictureWidth, int pictureHeight, int zoom);
// The mode after a double click: 1 -> 2 -> 4 -> 1.
int NextZoom(int zoom);

}  // namespace player
