// The main window's geometry and grid rules as plain functions of the screen
// size, the split and the page, apart from the widgets that use them: where
// every control goes, the cells of a split, which places a page shows, the
// page buttons, the double-size anchors and the server tree's image.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CInfoServer;

namespace kxlayout {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect&) const = default;
};

// Places of a tab: 16 with windows, and two that only fill the last cells of
// the second 3 x 3 page.
constexpr int kPlaces = 16;
constexpr int kPanes = 18;

// The smallest screen the main window is made for.
constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenHeight = 768;
bool ScreenLargeEnough(int width, int height);

// The black area the cells lie in: from (14, 17), W - 245 by H - 178.
Rect VideoArea(int W, int H);

// Windows that are not controls of the main window but are placed with it.
enum Panel : int {
    kPtzPanel = -1,
    kChannelPanel = -2,
    kCameraMenu = -3,
    kControlBar = -4,
    kSequenceDlg = -5,
};

// Every control the main window places for a screen of W x H, by control id
// (panels by their Panel value), in a fixed order.
std::vector<std::pair<int, Rect>> SizeLayoutRects(int W, int H);
// One control's place; a zero rectangle for an id not placed.
Rect SizeLayoutRect(int W, int H, int id);

// Cell `cell` (0-based within the page, row cell / split, column cell mod
// split) of a split x split grid: in the video area, or in full screen over
// the whole screen from (4, 4).
Rect CellRect(int W, int H, int split, int cell, bool fullScreen);

// A place (0-17) is on the page when page <= place < page + split x split.
bool PlaceVisible(int page, int split, int place);

// What the page buttons see of the tab.
struct PageTab {
    int state = 0;           // the session's state; 0 idle
    bool hasServer = false;  // a server tab (live, virtual or search)
    std::uint16_t model = 0;
};
// The page after a previous or next button; the page itself when the button
// does nothing.
int PrevPage(const PageTab& tab, int split, int page);
int NextPage(const PageTab& tab, int split, int page);

// The buttons a tab's controls enable when it becomes current or logs in:
// the 2 x 2, 3 x 3 and 4 x 4 split buttons and the record button (1021).
// A DVR of 9 channels has no 4 x 4; cameras and video servers have no 3 x 3
// or 4 x 4, and 2 x 2 only when they have several channels; a live DVR that
// shows one quad picture only 2 x 2. The record button acts only on a live
// tab that has logged in (a quad picture cannot be recorded), so it is
// enabled only then: a click that could do nothing is never offered.
struct TabButtons {
    bool twoByTwo = true;
    bool threeByThree = true;
    bool fourByFour = true;
    bool record = false;
    bool operator==(const TabButtons&) const = default;
};
// quad: the server's m_byQuad; established: the live tab's login is done.
TabButtons TabButtonsFor(const PageTab& tab, bool quad, bool established);

// The first page after a split button: in 1 x 1 the selected window's
// place (0-based; -1 for none gives place 0), else 0.
int SplitStartPage(int split, int selectedPlace);

// The double-size anchor of a cell: 1 when it is in the last column, plus 2
// when it is in the last row.
int ZoomAnchor(int split, int cell);
// The cells a doubled cell covers: its horizontal neighbour, its vertical
// neighbour and the diagonal one between them (toward the anchor's sides).
std::array<int, 3> ZoomCovered(int split, int cell);

// The server tree's image of a server: 1 without a login so far and for
// unlisted models; 2 DVRs and gateways, 3 video servers, 4 cameras, 5 the
// virtual server.
int TreeImage(const CInfoServer* server);

// "HH:MM" of a status time "YYYY-MM-DD HH:MM:SS": characters 12 to 16.
inline constexpr int kStatusTimeFrom = 11;
inline constexpr int kStatusTimeLength = 5;

}  // namespace kxlayout
