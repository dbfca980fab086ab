// The list's row logic by tables: which rows wait, play, pause and are
// played after each action, which row opens next, and the window's geometry.
#include "player/list/CPlayRows.h"
#include "player/list/PlayerLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

// The images of all rows as a string, one digit a row.
std::string Images(const CPlayRows& rows) {
    std::string s;
    for (int r = 0; r < rows.Count(); ++r) {
        // One character a row holds only while the image values stay below 10. In the strings
        // below 5 is unchecked, 2 waiting, 1 playing forward, 4 playing backward and 0 played.
        s += static_cast<char>('0' + rows.At(r).image);
    }
    return s;
}

CPlayRows TenWithChecked(std::initializer_list<int> checked) {
    CPlayRows rows;
    rows.Reset(10);
    for (int r : checked) {
        rows.CheckBoxClicked(r);
    }
    return rows;
}

// Play and FileEnded only name the row to open; the caller opens its file and reports back with
// Opened, and only then does the row show as playing. FileEnded marks the current row played and
// looks for the next waiting row in the direction of play, giving -1 when there is none.
TEST(PlayRows, CheckedRowsPlayForwardOneAfterAnotherThenStopAdvancing) {
    CPlayRows rows = TenWithChecked({2, 5, 9});
    EXPECT_EQ(Images(rows), "5525525552");
    bool resumed = false;
    EXPECT_EQ(rows.Play(&resumed), 2);
    EXPECT_FALSE(resumed);
    rows.Opened();
    EXPECT_EQ(rows.State(), kPlayForward);
    EXPECT_EQ(Images(rows), "5515525552");
    EXPECT_EQ(rows.FileEnded(), 5);
    rows.Opened();
    EXPECT_EQ(Images(rows), "5505515552");
    EXPECT_EQ(rows.FileEnded(), 9);
    rows.Opened();
    EXPECT_EQ(rows.FileEnded(), -1);
    EXPECT_EQ(Images(rows), "5505505550");

    // Play Backward on row 9: rows 2 and 5 wait again and play in reverse.
    EXPECT_TRUE(rows.PlayDirection(false));
    // Row 9 stays current after the last file ended, so it turns to backward at once, without
    // another Opened.
    EXPECT_EQ(Images(rows), "5525525554");
    EXPECT_EQ(rows.FileEnded(), 5);
    rows.Opened();
    EXPECT_EQ(Images(rows), "5525545550");
    EXPECT_EQ(rows.FileEnded(), 2);
    rows.Opened();
    EXPECT_EQ(rows.FileEnded(), -1);
    EXPECT_EQ(Images(rows), "5505505550");
}

TEST(PlayRows, AFileThatFailsIsMarkedPlayedAndTheNextCheckedRowOpens) {
    CPlayRows rows = TenWithChecked({1, 3, 4});
    bool resumed = false;
    ASSERT_EQ(rows.Play(&resumed), 1);
    // Row 1 never reached Opened. OpenFailed does the work of FileEnded here, so one bad file does
    // not end the run.
    EXPECT_EQ(rows.OpenFailed(), 3);
    EXPECT_EQ(rows.At(1).image, kRowPlayed);
}

TEST(PlayRows, PauseResumeAndStop) {
    CPlayRows rows = TenWithChecked({0, 6});
    bool resumed = false;
    ASSERT_EQ(rows.Play(&resumed), 0);
    rows.Opened();
    rows.Pause();
    EXPECT_EQ(rows.State(), kPlayPaused);
    EXPECT_EQ(rows.At(0).image, kRowPaused);
    // Resuming opens no file, so the result is -1 as it is when nothing is left to play; resumed
    // tells the two apart.
    EXPECT_EQ(rows.Play(&resumed), -1);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(rows.State(), kPlayForward);
    EXPECT_EQ(rows.At(0).image, kRowPlayingForward);
    rows.Stop();
    EXPECT_EQ(rows.Current(), -1);
    EXPECT_EQ(rows.State(), kPlayStopped);
    // Stop also unchecks row 6, which was still waiting.
    EXPECT_EQ(Images(rows), "5555555555");
    EXPECT_FALSE(rows.PlayDirection(false)) << "stopped: nothing to turn";
}

TEST(PlayRows, CheckingRules) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything and work only on
        // the rows passed in.
        void (*act)(CPlayRows&);
        const char* images;
        int current;
    };
    const Case cases[] = {
        {"check all", [](CPlayRows& r) { r.CheckAll(); }, "2222222222", -1},
        {"check all twice",
         [](CPlayRows& r) {
             r.CheckAll();
             // With every row checked already, the same call unchecks them all.
             r.CheckAll();
         },
         "5555555555", -1},
        {"check all keeps the playing row",
         [](CPlayRows& r) {
             r.CheckBoxClicked(4);
             bool resumed;
             r.Play(&resumed);
             r.Opened();
             r.CheckAll();
         },
         "2222122222", 4},
        {"a click on the current row's box changes nothing",
         [](CPlayRows& r) {
             r.CheckBoxClicked(4);
             bool resumed;
             r.Play(&resumed);
             r.Opened();
             r.CheckBoxClicked(4);
         },
         "5555155555", 4},
        {"selected check",
         [](CPlayRows& r) {
             r.Select(1, true);
             r.Select(2, true);
             r.CheckSelected();
         },
         "5225555555", -1},
        {"selected uncheck spares the playing row",
         [](CPlayRows& r) {
             r.CheckAll();
             bool resumed;
             r.Play(&resumed);
             r.Opened();
             r.Select(0, true);
             r.Select(1, true);
             // False means playback goes on: row 1 is unchecked, while row 0 is playing and keeps
             // its image.
             EXPECT_FALSE(r.UncheckSelected());
         },
         "1522222222", 0},
        {"double click on another row makes it current",
         [](CPlayRows& r) {
             r.CheckBoxClicked(2);
             bool resumed;
             r.Play(&resumed);
             r.Opened();
             // Only names the row to open. DoubleClickOpened then marks row 2 played and makes row
             // 7 the playing one.
             EXPECT_EQ(r.DoubleClicked(7, false), 7);
             r.DoubleClickOpened();
         },
         "5505555155", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlayRows rows;
        rows.Reset(10);
        c.act(rows);
        EXPECT_EQ(Images(rows), c.images);
        EXPECT_EQ(rows.Current(), c.current);
    }
}

TEST(PlayRows, UncheckingThePlayingRowStops) {
    CPlayRows rows;
    rows.Reset(3);
    rows.CheckAll();
    bool resumed = false;
    ASSERT_EQ(rows.Play(&resumed), 0);
    // Waiting rows may be unchecked by "all": the current one waits only
    // before it opened.
    EXPECT_TRUE(rows.CheckAll());
    // Starts afresh, since the call above has unchecked every row.
    rows.Reset(3);
    rows.CheckAll();
    rows.Play(&resumed);
    rows.Opened();
    rows.FileEnded();  // row 0 played, row 1 current and waiting
    rows.Select(1, true);
    // True tells the caller to stop. Row 1 is current but not yet opened, so unlike a playing row
    // it can be unchecked.
    EXPECT_TRUE(rows.UncheckSelected());
}

TEST(PlayerLayout, SkinTable) {
    struct Case {
        int w, h;
        bool maximised;
        int id;
        QRect rect;
        bool visible;
    };
    // The pieces have to meet without gaps: across the top 14 + 1058 + 11 = 1083, across the
    // bottom 12 + 1056 + 15 = 1083, and down the side 44 + 690 + 16 = 750. Piece 1048 runs from x
    // 1068 to 14 pixels before the right edge, so it is 1917 - 14 - 1068 = 835 wide in the large
    // window. At 1100 it is only 18 wide and stays hidden although the window is maximised.
    const Case cases[] = {
        {1083, 750, false, 1030, QRect(0, 0, 14, 44), true},
        {1083, 750, false, 1041, QRect(1072, 0, 11, 44), true},
        {1083, 750, false, 1034, QRect(14, 0, 1058, 44), true},
        {1083, 750, false, 1038, QRect(0, 734, 12, 16), true},
        {1083, 750, false, 1043, QRect(1068, 734, 15, 16), true},
        {1083, 750, false, 1039, QRect(12, 734, 1056, 16), true},
        {1083, 750, false, 1037, QRect(0, 44, 12, 690), true},
        {1083, 750, false, 1042, QRect(1068, 44, 15, 690), true},
        {1083, 750, false, 1040, QRect(352, 44, 12, 690), true},
        {1083, 750, false, 1046, QRect(12, 44, 1056, 114), true},
        {1083, 750, false, 1051, QRect(364, 137, 703, 16), true},
        {1083, 750, false, 1048, QRect(1068, 44, 1, 114), false},
        {1917, 1040, true, 1048, QRect(1068, 44, 835, 114), true},
        {1100, 1040, true, 1048, QRect(1068, 44, 18, 114), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        bool found = false;
        for (const Place& p : SkinLayout(c.w, c.h, c.maximised)) {
            if (p.id == c.id) {
                found = true;
                EXPECT_EQ(p.rect, c.rect);
                EXPECT_EQ(p.visible, c.visible);
            }
        }
        // Without this an id absent from the layout would pass, as the loop would have compared
        // nothing.
        EXPECT_TRUE(found);
    }
    // The buttons start 93, 67 and 38 pixels from the right edge, so their spacing is uneven: 26,
    // then 29.
    const auto title = TitleButtons(1083);
    ASSERT_EQ(title.size(), 3u);
    EXPECT_EQ(title[0].rect, QRect(990, 10, 22, 23));
    EXPECT_EQ(title[1].rect, QRect(1016, 10, 22, 23));
    EXPECT_EQ(title[2].rect, QRect(1045, 10, 22, 23));
}

// The window is the zoomed picture plus a one-pixel border on each side, centred in the video
// area. For 352 x 240 at zoom 1 that is 354 x 242 at x = 364 + (704 - 354) / 2 = 539 and y = 158 +
// (576 - 242) / 2 = 325. At zoom 2 the width of 706 exceeds the area by two, so x becomes 363, one
// pixel outside it. Zoom 4 fills the area exactly, with no border added.
TEST(PlayerLayout, PlaybackWindowByZoom) {
    const QRect video = VideoRect(kMinWidth, kMinHeight);
    EXPECT_EQ(video, QRect(364, 158, 704, 576));
    // The starting place is not the centred one: it lies 4 pixels further left and 30 higher than
    // zoom 1 below.
    EXPECT_EQ(InitialPlayRect(video), QRect(535, 295, 354, 242));
    EXPECT_EQ(PlayRect(video, 352, 240, 1), QRect(539, 325, 354, 242));
    EXPECT_EQ(PlayRect(video, 352, 240, 2), QRect(363, 205, 706, 482));
    EXPECT_EQ(PlayRect(video, 704, 480, 1), QRect(363, 205, 706, 482));
    EXPECT_EQ(PlayRect(video, 352, 240, 4), video);
    EXPECT_EQ(NextZoom(1), 2);
    EXPECT_EQ(NextZoom(2), 4);
    EXPECT_EQ(NextZoom(4), 1);
    EXPECT_EQ(ToolButtons().size(), 21u);
}

}  // namespace
