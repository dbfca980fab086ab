/*
 * Works out where the main window's controls and video cells go and which page, split and buttons
 * a tab may use. The functions compute from their arguments alone and store nothing, so they can
 * be called in any order. A page is given as the index of its first visible place, not as a page
 * number: with split 2, page 4 shows places 4 to 7. The paging functions and TabButtonsFor both
 * judge a server by its model number, so a change to the model ranges has to be made in both.
 */
#include "viewer/main/LayoutGeometry.h"

#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/ServerTreeLook.h"

namespace kxlayout {

namespace {

constexpr int kVideoLeft = 14;
constexpr int kVideoTop = 17;
constexpr int kFullScreenOrigin = 4;

// Both ends of the range are exclusive: 0x4001 to 0x7FFF match, 0x4000 and 0x8000 do not.
bool IsCameraOrVideoServer2001(std::uint16_t model) {
    return (model > 0x4000 && model < 0x8000) || model == 0x2001;
}

}  // namespace

bool ScreenLargeEnough(int width, int height) {
    return width >= kMinScreenWidth && height >= kMinScreenHeight;
}

// The width leaves out the 14 pixel left frame and the 231 pixel right column. In a 1280 x 1024
// window the area is 1035 x 846 at (14, 17), so it ends at y 863, one pixel above the control bar
// at H - 160.
Rect VideoArea(int W, int H) {
    return {kVideoLeft, kVideoTop, W - 245, H - 178};
}

// Positions counted from W or H stick to the right or bottom edge, and plain numbers stick to the
// left or top. Neighbouring pieces repeat each other's offsets, so changing one means changing
// those that touch it.
std::vector<std::pair<int, Rect>> SizeLayoutRects(int W, int H) {
    std::vector<std::pair<int, Rect>> r;
    r.reserve(64);
    r.push_back({1001, {W - 210, 85, 190, 27}});
    // The frame around the video area and the right-hand column.
    r.push_back({1103, {0, 0, 14, 17}});
    r.push_back({1106, {14, 0, W - 245, 17}});
    r.push_back({1107, {W - 231, 0, 231, 323}});
    r.push_back({1105, {0, H - 160, 14, 160}});
    r.push_back({1110, {14, H - 12, W - 26, 12}});
    r.push_back({1109, {W - 231, H - 305, 231, 305}});
    r.push_back({1104, {0, 16, 14, H - 176}});
    // The side strips start under the 323 pixel top piece and end at 323 + H - 628 = H - 305,
    // exactly where the bottom piece begins.
    r.push_back({1108, {W - 231, 323, 29, H - 628}});
    r.push_back({1111, {W - 29, 323, 29, H - 628}});
    for (int i = 0; i < 5; ++i) {
        r.push_back({1138 + i, {W - 170, H - 250 + 35 * i, 134, 14}});
    }
    const int toolX[3] = {W - 204, W - 145, W - 86};
    const int row1[3] = {1008, 1119, 1006};
    const int row2[3] = {1010, 1011, 1027};
    for (int i = 0; i < 3; ++i) {
        r.push_back({row1[i], {toolX[i], 136, 59, 51}});
    }
    for (int i = 0; i < 3; ++i) {
        r.push_back({row2[i], {toolX[i], 187, 59, 51}});
    }
    r.push_back({1009, {W - 204, 238, 59, 51}});
    r.push_back({1000, {W - 86, 238, 59, 51}});
    r.push_back({1056, {W - 202, 323, 173, H - 628}});
    for (int panel : {kPtzPanel, kChannelPanel, kCameraMenu}) {
        // The three panels share one rectangle and cover each other, so only one of them can be
        // seen at a time.
        r.push_back({panel, {W - 210, H - 282, 189, 261}});
    }
    r.push_back({kControlBar, {14, H - 160, W - 245, 53}});
    r.push_back({1112, {14, H - 107, 604, 95}});
    // This piece takes up the spare width: it starts at 618 and ends at 618 + W - 1023 = W - 405,
    // where 1114 begins.
    r.push_back({1132, {618, H - 107, W - 1023, 95}});
    r.push_back({1114, {W - 405, H - 107, 174, 95}});
    r.push_back({1199, {W - 391, H - 99, 30, 27}});
    r.push_back({1198, {W - 391, H - 70, 30, 27}});
    r.push_back({1135, {W - 349, H - 91, 106, 12}});
    r.push_back({1136, {W - 349, H - 63, 106, 12}});
    r.push_back({1134, {W - 349, H - 34, 106, 12}});
    r.push_back({1200, {W - 389, H - 37, 25, 20}});
    r.push_back({kSequenceDlg, {150, H - 181, 592, 80}});
    const int tabX[5] = {20, 139, 258, 377, 496};
    for (int k = 0; k < 5; ++k) {
        r.push_back({1361 + k, {tabX[k], H - 50, k == 4 ? 120 : 119, 37}});
    }
    const int gridIds[10] = {1017, 1095, 1096, 1097, 1098, 1018, 1019, 1032, 1021, 1078};
    const int gridX[10] = {27, 61, 95, 129, 163, 197, 270, 304, 338, 372};
    for (int i = 0; i < 10; ++i) {
        r.push_back({gridIds[i], {gridX[i], H - 94, 32, 32}});
    }
    for (int i = 0; i < 5; ++i) {
        r.push_back({1201 + i, {W - 199 + 34 * i, H - 72, 32, 32}});
    }
    return r;
}

// Builds the whole list for each lookup. An id that is not in it gives a value-initialised Rect
// and no error.
Rect SizeLayoutRect(int W, int H, int id) {
    for (const auto& [cid, rect] : SizeLayoutRects(W, H)) {
        if (cid == id) {
            return rect;
        }
    }
    return {};
}

// Cells run row by row with a one pixel gap. In a 1280 x 1024 window with split 4 a cell is 1035 /
// 4 = 258 by 846 / 4 = 211, and cell 5 (row 1, column 1) lies at 14 + 259 = 273, 17 + 212 = 229.
Rect CellRect(int W, int H, int split, int cell, bool fullScreen) {
    // A split below 1 is raised to 1, as the divisions below would fail on 0.
    if (split < 1) {
        split = 1;
    }
    int width = 0;
    int height = 0;
    int ox = 0;
    int oy = 0;
    if (fullScreen) {
        width = (W - 1) / split;
        height = (H - 1) / split;
        ox = kFullScreenOrigin;
        oy = kFullScreenOrigin;
    } else {
        const Rect video = VideoArea(W, H);
        width = video.w / split;
        height = video.h / split;
        ox = video.x;
        oy = video.y;
    }
    const int row = cell / split;
    const int col = cell % split;
    return {ox + col * (width + 1), oy + row * (height + 1), width, height};
}

bool PlaceVisible(int page, int split, int place) {
    return page <= place && place < page + split * split;
}

namespace {

// True when the buttons do nothing for this tab and split.
bool PageButtonsIdle(const PageTab& tab, int split) {
    // Split 4 already shows all 16 places, so there is no other page to turn to.
    if (tab.state == 0 || split == 4) {
        return true;
    }
    if (split == 1 && tab.hasServer && IsCameraOrVideoServer2001(tab.model)) {
        return true;
    }
    // The nine-channel model fits completely on one 3 x 3 page.
    return split == 3 && tab.hasServer && tab.model == 0x8003;
}

bool NineChannelDvr(const PageTab& tab) {
    return tab.hasServer && tab.model == 0x8003;
}

}  // namespace

int PrevPage(const PageTab& tab, int split, int page) {
    if (PageButtonsIdle(tab, split)) {
        return page;
    }
    if (split == 3) {
        // Split 3 has just two pages, starting at 0 and 9, so going back simply swaps them.
        return page == 0 ? 9 : 0;
    }
    const int n = split * split;
    if (NineChannelDvr(tab)) {
        // Stepping back from the first page wraps to 8, the last channel of nine. That suits both
        // splits left here: split 1 counts down from 8, and split 2 goes round 0, 8, 4.
        return page - n < 0 ? 8 : page - n;
    }
    return page - n < 0 ? kPlaces - n : page - n;
}

int NextPage(const PageTab& tab, int split, int page) {
    if (PageButtonsIdle(tab, split)) {
        return page;
    }
    if (split == 3) {
        return page + 9 < kPlaces ? 9 : 0;
    }
    const int n = split * split;
    if (NineChannelDvr(tab)) {
        // Wraps after nine channels instead of all places: with split 2 the pages are 0, 4, 8, and
        // 8 + 4 = 12 leads back to 0.
        return page + n >= 9 ? 0 : page + n;
    }
    return page + n >= kPlaces ? 0 : page + n;
}

TabButtons TabButtonsFor(const PageTab& tab, bool quad, bool established) {
    constexpr int kLive = 1;
    constexpr int kGateway = 11;
    constexpr std::uint16_t kFirstDvr = 0x8000;
    constexpr std::uint16_t kNineChannelDvr = 0x8003;
    constexpr std::uint16_t kLastSeveralChannels = 0x4000;
    constexpr std::uint16_t kOneChannelServer = 0x2001;
    TabButtons b;
    // Without a connection or a server the default TabButtons go back unchanged.
    if (tab.state == 0 || !tab.hasServer) {
        return b;
    }
    const bool live = tab.state == kLive || tab.state == kGateway;
    if (tab.model == kNineChannelDvr) {
        b.fourByFour = false;
    } else if (tab.model < kFirstDvr) {
        b.threeByThree = false;
        b.fourByFour = false;
        // Below 0x8000, 2 x 2 stays only for models up to 0x4000 other than 0x2001. These are the
        // models that PageButtonsIdle lets turn pages in split 1.
        b.twoByTwo = tab.model <= kLastSeveralChannels && tab.model != kOneChannelServer;
    } else if (live && quad) {
        b.threeByThree = false;
        b.fourByFour = false;
    }
    // Recording needs state 1 itself; a gateway tab counts as live for the quad test above but not
    // here.
    b.record = tab.state == kLive && established && !quad;
    return b;
}

// Going to a single view opens on the selected place. A selection out of range, such as -1, falls
// back to place 0, where the larger splits start as well.
int SplitStartPage(int split, int selectedPlace) {
    if (split != 1) {
        return 0;
    }
    return selectedPlace >= 0 && selectedPlace < kPlaces ? selectedPlace : 0;
}

// Bit 1 is set in the last column and bit 2 in the last row, telling that the enlarged cell must
// grow left or up to stay inside the grid.
int ZoomAnchor(int split, int cell) {
    int anchor = 0;
    if (cell % split == split - 1) {
        anchor |= 1;
    }
    if (cell / split == split - 1) {
        anchor |= 2;
    }
    return anchor;
}

// Lists the other three cells of the 2 x 2 block. With split 3, cell 8 has both bits set and
// covers 7, 5 and 4, while cell 0 covers 1, 3 and 4. The split must be at least 2, as a single
// cell has no neighbours.
std::array<int, 3> ZoomCovered(int split, int cell) {
    const int anchor = ZoomAnchor(split, cell);
    const int dx = (anchor & 1) != 0 ? -1 : 1;
    const int dy = (anchor & 2) != 0 ? -split : split;
    return {cell + dx, cell + dy, cell + dx + dy};
}

int TreeImage(const CInfoServer* server) {
    // The null test has to come first, because ServerTreeImageOf is given the server dereferenced.
    return server == nullptr ? kTreeImageNoLogin : ServerTreeImageOf(*server);
}

}  // namespace kxlayout
