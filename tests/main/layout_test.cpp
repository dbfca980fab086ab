// The main window's geometry and grid rules by table: control places for
// two screens, cells, visible places, page buttons, split start pages, zoom
// anchors, the tree image, the status texts and the minute tick.
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <set>

#include "outside/Servoc/CInfoServer.h"
#include "viewer/main/CMinuteTick.h"
#include "viewer/main/CStatusLabels.h"
#include "viewer/main/LayoutGeometry.h"

namespace {

using kxlayout::Rect;

// Rects are x, y, width, height. The second screen is 896 wider and 312 taller, and the table
// shows where that room goes: 1001 moves from x 814 to 814 + 896 = 1710, 1056 grows from height
// 140 to 140 + 312 = 452, and the control bar moves down to 608 + 312 = 920 while it widens to 779
// + 896 = 1675.
TEST(Layout, ControlsOfTwoScreens) {
    struct Case {
        int W, H, id;
        Rect r;
    };
    // The bottom strip leaves no gaps, so its rows have to change together. At 1024, 1112 ends at
    // 14 + 604 = 618, where 1132 starts, and 1132 ends at 619, where 1114 starts. 1132 takes up
    // the spare width: 1 on the small screen, 897 on the large one, which puts 1114 at 618 + 897 =
    // 1515.
    const Case cases[] = {
        {1024, 768, 1001, {814, 85, 190, 27}},
        {1024, 768, 1106, {14, 0, 779, 17}},
        {1024, 768, 1107, {793, 0, 231, 323}},
        {1024, 768, 1104, {0, 16, 14, 592}},
        {1024, 768, 1108, {793, 323, 29, 140}},
        {1024, 768, 1111, {995, 323, 29, 140}},
        {1024, 768, 1110, {14, 756, 998, 12}},
        {1024, 768, 1109, {793, 463, 231, 305}},
        {1024, 768, 1105, {0, 608, 14, 160}},
        {1024, 768, 1138, {854, 518, 134, 14}},
        {1024, 768, 1142, {854, 658, 134, 14}},
        {1024, 768, 1008, {820, 136, 59, 51}},
        {1024, 768, 1119, {879, 136, 59, 51}},
        {1024, 768, 1027, {938, 187, 59, 51}},
        {1024, 768, 1000, {938, 238, 59, 51}},
        {1024, 768, 1056, {822, 323, 173, 140}},
        {1024, 768, kxlayout::kChannelPanel, {814, 486, 189, 261}},
        {1024, 768, kxlayout::kControlBar, {14, 608, 779, 53}},
        {1024, 768, 1112, {14, 661, 604, 95}},
        {1024, 768, 1132, {618, 661, 1, 95}},
        {1024, 768, 1114, {619, 661, 174, 95}},
        {1024, 768, 1199, {633, 669, 30, 27}},
        {1024, 768, 1198, {633, 698, 30, 27}},
        {1024, 768, 1134, {675, 734, 106, 12}},
        {1024, 768, 1200, {635, 731, 25, 20}},
        {1024, 768, kxlayout::kSequenceDlg, {150, 587, 592, 80}},
        {1024, 768, 1361, {20, 718, 119, 37}},
        {1024, 768, 1365, {496, 718, 120, 37}},
        {1024, 768, 1017, {27, 674, 32, 32}},
        {1024, 768, 1078, {372, 674, 32, 32}},
        {1024, 768, 1201, {825, 696, 32, 32}},
        {1024, 768, 1205, {961, 696, 32, 32}},
        {1920, 1080, 1001, {1710, 85, 190, 27}},
        {1920, 1080, 1056, {1718, 323, 173, 452}},
        {1920, 1080, 1132, {618, 973, 897, 95}},
        {1920, 1080, 1114, {1515, 973, 174, 95}},
        {1920, 1080, 1140, {1750, 900, 134, 14}},
        {1920, 1080, kxlayout::kControlBar, {14, 920, 1675, 53}},
        {1920, 1080, 1098, {163, 986, 32, 32}},
        {1920, 1080, 1203, {1789, 1008, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " id " << c.id);
        EXPECT_EQ(kxlayout::SizeLayoutRect(c.W, c.H, c.id), c.r);
    }
    // Every control has one place.
    std::set<int> ids;
    // insert reports false for an id already in the set, so a control listed twice fails with its
    // id. The total after the loop catches one that was added or dropped.
    for (const auto& [id, r] : kxlayout::SizeLayoutRects(1024, 768)) {
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    EXPECT_EQ(ids.size(), 58u);
}

// Cells are numbered left to right, then down. The sizes fit an integer division of the area by
// the split, with one pixel between cells: in 3 x 3 at 1024 x 768, 779 / 3 = 259 and 590 / 3 =
// 196, so cell 4, in column 1 and row 1, starts at 14 + 260 = 274 and 17 + 197 = 214.
TEST(Layout, VideoAreaAndCells) {
    EXPECT_EQ(kxlayout::VideoArea(1024, 768), (Rect{14, 17, 779, 590}));
    EXPECT_EQ(kxlayout::VideoArea(1920, 1080), (Rect{14, 17, 1675, 902}));
    struct Case {
        int W, H, split, cell;
        // In full screen the cells divide the screen less one pixel each way, from 4, 4, instead
        // of the video area. For 2 x 2 at 1024 x 768 that gives 1023 / 2 = 511 and 767 / 2 = 383,
        // so cell 3 starts at 4 + 512 = 516 and 4 + 384 = 388.
        bool full;
        Rect r;
    };
    const Case cases[] = {
        {1024, 768, 1, 0, false, {14, 17, 779, 590}},
        {1024, 768, 3, 0, false, {14, 17, 259, 196}},
        {1024, 768, 3, 1, false, {274, 17, 259, 196}},
        {1024, 768, 3, 4, false, {274, 214, 259, 196}},
        {1024, 768, 3, 8, false, {534, 411, 259, 196}},
        {1024, 768, 4, 15, false, {599, 461, 194, 147}},
        {1024, 768, 2, 3, true, {516, 388, 511, 383}},
        {1024, 768, 4, 5, true, {260, 196, 255, 191}},
        {1920, 1080, 4, 0, false, {14, 17, 418, 225}},
        {1920, 1080, 1, 0, true, {4, 4, 1919, 1079}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " split " << c.split << " cell "
                                        << c.cell << (c.full ? " full" : ""));
        EXPECT_EQ(kxlayout::CellRect(c.W, c.H, c.split, c.cell, c.full), c.r);
    }
    EXPECT_TRUE(kxlayout::ScreenLargeEnough(1024, 768));
    // Width and height each have to be enough: 800 x 800 fails by its width alone, and 1280 x 767
    // by a single line of height.
    EXPECT_FALSE(kxlayout::ScreenLargeEnough(800, 800));
    EXPECT_FALSE(kxlayout::ScreenLargeEnough(1280, 767));
}

// A page is named by its first place, not by a running number, and shows split x split places from
// there: page 4 in 2 x 2 is places 4 to 7.
TEST(Layout, PlacesOfAPage) {
    struct Case {
        int page, split;
        std::set<int> places;
    };
    const Case cases[] = {
        {0, 1, {0}},
        {5, 1, {5}},
        {4, 2, {4, 5, 6, 7}},
        {0, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {9, 3, {9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {0, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // Asking for every place also catches one that shows when it should not. The second 3 x 3
        // page reaches place 17, so kPanes has to be at least 18 although 4 x 4 shows only 16.
        for (int p = 0; p < kxlayout::kPanes; ++p) {
            if (kxlayout::PlaceVisible(c.page, c.split, p)) {
                seen.insert(p);
            }
        }
        EXPECT_EQ(seen, c.places) << "page " << c.page << " split " << c.split;
    }
}

// Paging steps by split x split and wraps at both ends. On 0x8003 it covers 9 places, so 2 x 2
// starts at 0, 4 or 8: back from 0 is 8, and on from 8 is 0. On 0x8001 in 2 x 2 it covers 16, so
// back from 0 is 12. With a single page both buttons return the current page.
TEST(Layout, PageButtons) {
    using kxlayout::PageTab;
    const PageTab idle{0, false, 0};
    const PageTab dvr{1, true, 0x8001};
    const PageTab dvr9{1, true, 0x8003};
    const PageTab camera{1, true, 0x4001};
    const PageTab vs2001{1, true, 0x2001};
    const PageTab vs2002{1, true, 0x2002};
    // Only the first number differs from the idle tab, and that is enough to let it page: from 12
    // in 2 x 2 it goes back to 8 or wraps to 0, while the idle tab stays where it is.
    const PageTab files{6, false, 0};
    struct Case {
        const char* name;
        PageTab tab;
        int split, page, prev, next;
    };
    // With two pages both buttons lead to the other one, as 3 x 3 on 0x8001 swaps 0 and 9. The
    // camera stays put in 1 x 1 but still pages in 2 x 2, so the split counts as well as the
    // model.
    const Case cases[] = {
        {"idle tab", idle, 2, 4, 4, 4},
        {"4 x 4", dvr, 4, 0, 0, 0},
        {"3 x 3 from 0", dvr, 3, 0, 9, 9},
        {"3 x 3 from 9", dvr, 3, 9, 0, 0},
        {"3 x 3 on 0x8003", dvr9, 3, 0, 0, 0},
        {"2 x 2 on 0x8003 at 8", dvr9, 2, 8, 4, 0},
        {"2 x 2 on 0x8003 at 0", dvr9, 2, 0, 8, 4},
        {"1 x 1 on 0x8003 at 8", dvr9, 1, 8, 7, 0},
        {"1 x 1 on 0x8003 at 0", dvr9, 1, 0, 8, 1},
        {"2 x 2 at 12", dvr, 2, 12, 8, 0},
        {"2 x 2 at 0", dvr, 2, 0, 12, 4},
        {"1 x 1 at 15", dvr, 1, 15, 14, 0},
        {"1 x 1 at 0", dvr, 1, 0, 15, 1},
        {"camera in 1 x 1", camera, 1, 0, 0, 0},
        {"0x2001 in 1 x 1", vs2001, 1, 0, 0, 0},
        {"0x2002 in 1 x 1", vs2002, 1, 0, 15, 1},
        {"camera in 2 x 2", camera, 2, 0, 12, 4},
        {"file tab 2 x 2", files, 2, 12, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kxlayout::PrevPage(c.tab, c.split, c.page), c.prev);
        EXPECT_EQ(kxlayout::NextPage(c.tab, c.split, c.page), c.next);
    }
    // The place passed in survives only in 1 x 1, and a negative one becomes 0 there. 2 x 2 and 4
    // x 4 drop the 6 and start at 0.
    EXPECT_EQ(kxlayout::SplitStartPage(1, 6), 6);
    EXPECT_EQ(kxlayout::SplitStartPage(1, -1), 0);
    EXPECT_EQ(kxlayout::SplitStartPage(2, 6), 0);
    EXPECT_EQ(kxlayout::SplitStartPage(4, 6), 0);
}

// What a tab enables when it becomes current: the split buttons by its
// model, and the record button only where a click records.
TEST(Layout, TabButtonsByStateModelAndLogin) {
    using kxlayout::PageTab;
    using kxlayout::TabButtons;
    struct Case {
        const char* name;
        PageTab tab;
        // established matters for the record button: the two live 0x8001 rows differ in nothing
        // else and keep the same splits. It is not enough by itself, since the gateway and search
        // rows have it and still cannot record. quad goes with 2 x 2 alone in the live row, but
        // the search row with it keeps all three splits.
        bool quad, established;
        TabButtons want;  // 2 x 2, 3 x 3, 4 x 4, record
    };
    const Case cases[] = {
        {"idle tab", {0, false, 0}, false, false, {true, true, true, false}},
        {"live DVR logged in", {1, true, 0x8001}, false, true, {true, true, true, true}},
        {"live DVR still logging in", {1, true, 0x8001}, false, false, {true, true, true, false}},
        {"live DVR with a quad picture",
         {1, true, 0x8002},
         true,
         true,
         {true, false, false, false}},
        {"live 9-channel DVR", {1, true, 0x8003}, false, true, {true, true, false, true}},
        {"live camera", {1, true, 0x4001}, false, true, {false, false, false, true}},
        {"live 4-channel server", {1, true, 0x2002}, false, true, {true, false, false, true}},
        {"live 1-channel server", {1, true, 0x2001}, false, true, {false, false, false, true}},
        {"live virtual server", {1, true, 0xFF00}, false, true, {true, true, true, true}},
        {"gateway tab", {11, true, 0x9001}, false, true, {true, true, true, false}},
        {"DVR search", {2, true, 0x8001}, false, true, {true, true, true, false}},
        {"DVR search with a quad picture",
         {2, true, 0x8001},
         true,
         true,
         {true, true, true, false}},
        {"local playback of a 9-channel DVR",
         {4, true, 0x8003},
         false,
         false,
         {true, true, false, false}},
        {"local playback of a camera",
         {3, true, 0x4002},
         false,
         false,
         {false, false, false, false}},
        {"picked files", {6, false, 0}, false, false, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabButtons b = kxlayout::TabButtonsFor(c.tab, c.quad, c.established);
        // Comparing field by field makes a failure name the button that is wrong.
        EXPECT_EQ(b.twoByTwo, c.want.twoByTwo);
        EXPECT_EQ(b.threeByThree, c.want.threeByThree);
        EXPECT_EQ(b.fourByFour, c.want.fourByFour);
        EXPECT_EQ(b.record, c.want.record);
    }
}

// A zoomed cell grows over a 2 x 2 block that has to stay inside the grid. The anchor is the
// corner it holds in that block: add 1 in the last column, where it grows left, and 2 in the last
// row, where it grows up. Cell 12 of 4 x 4 is in the last row but the first column, so its anchor
// is 2.
TEST(Layout, ZoomAnchorsAndCoveredCells) {
    struct Case {
        int split, cell, anchor;
        // The order is fixed: the neighbour beside the cell, the one above or below it, then the
        // diagonal one. Cell 2 of 3 x 3 grows left and down and so covers 1, 5 and 4.
        std::array<int, 3> covered;
    };
    const Case cases[] = {
        {2, 0, 0, {1, 2, 3}},   {2, 1, 1, {0, 3, 2}},     {2, 2, 2, {3, 0, 1}},
        {2, 3, 3, {2, 1, 0}},   {3, 4, 0, {5, 7, 8}},     {3, 2, 1, {1, 5, 4}},
        {3, 8, 3, {7, 5, 4}},   {4, 0, 0, {1, 4, 5}},     {4, 3, 1, {2, 7, 6}},
        {4, 12, 2, {13, 8, 9}}, {4, 15, 3, {14, 11, 10}}, {4, 6, 0, {7, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "split " << c.split << " cell " << c.cell);
        EXPECT_EQ(kxlayout::ZoomAnchor(c.split, c.cell), c.anchor);
        EXPECT_EQ(kxlayout::ZoomCovered(c.split, c.cell), c.covered);
    }
}

// A right of 0 gives image 1 whatever the model would earn: 8001 turns from 1 to 2 once the right
// is 1. Models without an image of their own, among them the empty one, also fall back to 1, and
// so does a null server.
TEST(Layout, TreeImageByLoginAndModel) {
    struct Case {
        int right;
        const char* model;
        int image;
    };
    const Case cases[] = {
        {0, "8001", 1}, {1, "8001", 2}, {2, "8003", 2}, {1, "9001", 2},
        {1, "9002", 1}, {1, "2001", 3}, {1, "2002", 3}, {1, "4001", 4},
        {2, "4002", 4}, {1, "FF00", 5}, {1, "8004", 1}, {1, "", 1},
    };
    for (const Case& c : cases) {
        CInfoServer server;
        server.m_byRight = static_cast<BYTE>(c.right);
        server.m_strModel = QString::fromLatin1(c.model);
        EXPECT_EQ(kxlayout::TreeImage(&server), c.image) << c.right << " " << c.model;
    }
    EXPECT_EQ(kxlayout::TreeImage(nullptr), 1);
}

TEST(StatusLabels, SetUpdateAndTimes) {
    CStatusLabels s;
    s.SetStatus(QStringLiteral("DVR-1"), QStringLiteral("2026-12-17 13:20:00"),
                QStringLiteral("녹화 재생"), QStringLiteral("재생"));
    EXPECT_EQ(s.Text(CStatusLabels::kName), QStringLiteral("DVR-1"));
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("2026-12-17 13:20:00"));
    // SetStatus takes no clock text, so the clock starts at zero.
    EXPECT_EQ(s.Text(CStatusLabels::kNow), QStringLiteral("00:00:00"));
    // Only hours and minutes are kept from the full date and time.
    EXPECT_EQ(s.LastStatusTime(), QStringLiteral("13:20"));

    // An update with a new time sets it and the clock; empty texts leave the
    // old ones.
    s.UpdateStatus(0, QStringLiteral("13:30"), QStringLiteral("13:31:05"), {},
                   QStringLiteral("정지"));
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("13:30"));
    EXPECT_EQ(s.Text(CStatusLabels::kNow), QStringLiteral("13:31:05"));
    EXPECT_EQ(s.Text(CStatusLabels::kText1), QStringLiteral("녹화 재생"));
    EXPECT_EQ(s.Text(CStatusLabels::kText2), QStringLiteral("정지"));
    // Flag -1 touches only the texts.
    s.UpdateStatus(-1, QStringLiteral("14:00"), QStringLiteral("14:00:01"), QStringLiteral("a"),
                   {});
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("13:30"));
    EXPECT_EQ(s.Text(CStatusLabels::kText1), QStringLiteral("a"));
    // In full screen the clock and texts stay; a new time still shows.
    s.SetFullScreen(true);
    s.UpdateStatus(0, QStringLiteral("14:10"), QStringLiteral("14:10:09"), QStringLiteral("b"),
                   QStringLiteral("c"));
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("14:10"));
    EXPECT_EQ(s.Text(CStatusLabels::kNow), QStringLiteral("13:31:05"));
    EXPECT_EQ(s.Text(CStatusLabels::kText1), QStringLiteral("a"));
    s.SetFullScreen(false);
    // Both times empty: the time labels stay.
    s.SetStatusTimes({}, {}, QStringLiteral("d"), {});
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("14:10"));
    EXPECT_EQ(s.Text(CStatusLabels::kText1), QStringLiteral("d"));
    // One given time is enough to write both labels, so the empty clock text clears the clock
    // here. Empty times leave the labels alone only when both are empty.
    s.SetStatusTimes(QStringLiteral("15:00"), {}, {}, {});
    EXPECT_EQ(s.Text(CStatusLabels::kTime), QStringLiteral("15:00"));
    EXPECT_EQ(s.Text(CStatusLabels::kNow), QString());
}

// The 500 ms timer on a wall clock moved by hand, across second 0 of three
// minutes: each minute runs once, though two ticks fall in second 0.
TEST(MinuteTick, EachMinuteRunsOnceAtItsSecondZero) {
    CMinuteTick tick;
    // Starting at 58.7 s puts the ticks at 58.7, 59.2, 59.7, 0.2 and 0.7, so two of them fall in
    // second 0 of each minute, and the first tick of all does not.
    QDateTime now(QDate(2026, 12, 17), QTime(12, 0, 58, 700));
    const QDateTime end = now.addSecs(180);
    QList<QDateTime> ran;
    int ticksAtZero = 0;
    for (; now < end; now = now.addMSecs(500)) {
        if (now.time().second() == 0) {
            ++ticksAtZero;
        }
        // Tick sees only the second, not the minute, so it has to remember that second 0 was
        // already served and forget it again before the next one.
        if (tick.Tick(now.time().second())) {
            ran << now;
        }
    }
    EXPECT_EQ(ticksAtZero, 6);
    // This has to stop the test on a wrong count, because the lines after it index the list. The
    // time 0.2 shows that the first of the two ticks is the one that runs.
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0].time(), QTime(12, 1, 0, 200));
    EXPECT_EQ(ran[1].time(), QTime(12, 2, 0, 200));
    EXPECT_EQ(ran[2].time(), QTime(12, 3, 0, 200));
}

}  // namespace
