// The two context menus of the video area as data: which blocks appear,
// their texts, icons, marks and greyed items for the states, models and
// selections an operator meets.
#include "viewer/channels/CPaneMenuModel.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using M = CPaneMenuModel;

// Texts as "T<n>", so each item shows which text it took.
QString T(int n) {
    // Text 82 carries a %s because the close item puts the session name there: for Gate East the
    // dump shows "T82 Gate East". The other texts have no placeholder and appear as the bare T and
    // number.
    if (n == 82) {
        return QStringLiteral("T82 %s");
    }
    return QStringLiteral("T%1").arg(n);
}

// One line per item: the id (or "-" for a separator, ">" for a sub-menu),
// the text, "#icon", "[x]" when marked and "(off)" when greyed; sub-menus
// indented.
void Dump(const std::vector<PaneMenuItem>& menu, const QString& indent, QStringList* out) {
    // Depth-first walk in menu order: an item's own line comes first and its children follow, so
    // the order of the lines is the order an operator sees.
    for (const PaneMenuItem& item : menu) {
        if (item.separator) {
            out->append(indent + QStringLiteral("-"));
            continue;
        }
        QString line = indent + (item.IsSubMenu() ? QStringLiteral(">") : QString::number(item.id));
        line += QStringLiteral(" ") + item.text;
        if (item.icon != 0) {
            line += QStringLiteral(" #%1").arg(item.icon);
        }
        if (item.checked) {
            line += QStringLiteral(" [x]");
        }
        if (!item.enabled) {
            line += QStringLiteral(" (off)");
        }
        out->append(line);
        // Runs for plain items as well; an empty child list adds no line and ends the recursion.
        // Each level indents by two more spaces.
        Dump(item.children, indent + QStringLiteral("  "), out);
    }
}

QStringList Dump(const std::vector<PaneMenuItem>& menu) {
    QStringList out;
    Dump(menu, QString(), &out);
    return out;
}

// Common start for the tests: tab 0 is current and live (state 1), tab 2 is a search (2), tab 3 a
// nameless file playback (6), while tabs 1 and 4 keep their defaults and show as Server 2 and
// Server 5. Split 4 is the layout of sixteen, and a live tile is selected.
M::Facts LiveDvr() {
    M::Facts f;
    f.currentTab = 0;
    f.tabs[0] = {1, QStringLiteral("Gate East")};
    f.tabs[2] = {2, QStringLiteral("Yard")};
    f.tabs[3] = {6, QString()};
    f.model = 0x8001;
    f.split = 4;
    f.liveSelected = true;
    return f;
}

}  // namespace

// Tab 1 keeps its default state, so neither tile blocks nor a close item appear and the menu
// starts with the tab list. Split 2 marks 1096, the layout of four, and sequencing marks 1032.
// Tabs count from 0 in the facts but from 1 in the texts, hence the mark on Server 2.
TEST(PaneMenuModel, AnIdleTabOffersOnlyTheTabsLayoutsFullScreenSequenceAndExit) {
    M::Facts f;
    f.currentTab = 1;
    f.split = 2;
    f.sequencing = true;
    EXPECT_EQ(Dump(M::BuildLiveMenu(f, T)),
              (QStringList{"1361 Server 1", "1362 Server 2 [x]", "1363 Server 3", "1364 Server 4",
                           "1365 Server 5", "-", "> T83", "  1095 1 #442", "  1096 4 #445 [x]",
                           "  1097 9 #446", "  1098 16 #459", "  -", "  1017 T59 #453",
                           "  1018 T64 #451", "1019 T65 #448", "1032 T66 [x]", "-", "1000 T55"}));
    // No current session: no menu at all.
    f.currentTab = -1;
    EXPECT_TRUE(M::BuildLiveMenu(f, T).empty());
}

TEST(PaneMenuModel, ALiveDvrTileShowsItsChannelAndSessionBlocksWithTheirMarks) {
    M::Facts f = LiveDvr();
    f.live.pause = true;
    f.live.recordOn = true;
    f.live.invert = true;
    f.live.iFrameOnly = true;
    f.record = true;
    f.keyFrameOnly = false;
    f.lineOff = true;
    f.fullScreen = true;
    // The tile's recordOn marks 1030 in the first sub-menu while the session's record marks 1021
    // in the second, both under text 74, so the two are easy to mix up. iFrameOnly, lineOff and
    // the cleared keyFrameOnly put no mark on 1020, 1271, 1012 or 1272.
    EXPECT_EQ(Dump(M::BuildLiveMenu(f, T)), (QStringList{"1025 T72 #449",
                                                         "> T80",
                                                         "  1202 T69 #444",
                                                         "  1203 T70 #450",
                                                         "  1204 T71 #454",
                                                         "  1205 T73 [x]",
                                                         "  -",
                                                         "  1201 T68 [x]",
                                                         "  1030 T74 [x]",
                                                         "  -",
                                                         "  1020 T77",
                                                         "  1271 T78",
                                                         "-",
                                                         "> T81",
                                                         "  1078 T68 #452",
                                                         "  1021 T74 #443 [x]",
                                                         "  -",
                                                         "  1012 T76",
                                                         "  1272 T79",
                                                         "-",
                                                         "1079 T82 Gate East",
                                                         "-",
                                                         "1361 1 (Live - Gate East) [x]",
                                                         "1362 Server 2",
                                                         "1363 3 (Search - Yard)",
                                                         "1364 4 (File Search)",
                                                         "1365 Server 5",
                                                         "-",
                                                         "> T83",
                                                         "  1095 1 #442",
                                                         "  1096 4 #445",
                                                         "  1097 9 #446",
                                                         "  1098 16 #459 [x]",
                                                         "  -",
                                                         "  1017 T59 #453",
                                                         "  1018 T64 #451",
                                                         "1019 T65 #448 [x]",
                                                         "1032 T66",
                                                         "-",
                                                         "1000 T55"}));
    // A logo pane of the same tab (no tile selected): the close item and
    // what follows, without the tile's blocks.
    f.liveSelected = false;
    // The tab is still live, so its close item stays, but without a selected tile the information
    // item and both tile sub-menus go together with their separators; otherwise a dash would come
    // first.
    const QStringList pane = Dump(M::BuildLiveMenu(f, T));
    EXPECT_EQ(pane.first(), "1079 T82 Gate East");
    EXPECT_EQ(M::Find(M::BuildLiveMenu(f, T), 1025), nullptr);
}

TEST(PaneMenuModel, LayoutLimitsAndDoubleSizeFollowTheModel) {
    // Greyed items of the live menu's layout sub-menu, and whether double
    // size is greyed, for a live tab.
    const struct {
        // Each row overrides LiveDvr and lists the greyed layout ids in ascending order, the order
        // of the probing loop, because QList compares by position. 1095 is in no row: the layout
        // of one stays available throughout.
        std::uint16_t model;
        bool quad;
        bool virtualServer;
        int state;
        QList<int> greyed;
        bool doubleGreyed;
    } cases[] = {
        {0x8001, false, false, 1, {}, false},
        {0x8003, false, false, 1, {1098}, false},
        {0x8002, true, false, 1, {1097, 1098}, false},        // a quad DVR: 1 and 4 stay
        {0x4001, false, false, 1, {1096, 1097, 1098}, true},  // a one-channel camera
        {0x2001, false, false, 1, {1096, 1097, 1098}, true},
        {0x2002, false, false, 1, {1097, 1098}, false},  // a four-input video server
        {0x4001, false, true, 1, {}, false},             // limits skip a virtual server
        {0x4001, false, false, 2, {}, true},             // and every state but live
        {0x4001, false, false, 6, {}, false},            // a file playback may double
    };
    // The state goes to tab 0 because that is the current tab. The 0x4001 rows show what it
    // decides: live greys 1096 to 1098 and double size, a search (2) greys just double size, and a
    // file playback (6) or a virtual server greys neither.
    for (const auto& c : cases) {
        M::Facts f = LiveDvr();
        f.model = c.model;
        f.quad = c.quad;
        f.virtualServer = c.virtualServer;
        f.tabs[0].state = c.state;
        const auto menu = M::BuildLiveMenu(f, T);
        QList<int> greyed;
        // Find has to look into sub-menus, since these ids sit one level down. Its result is used
        // without a null check, which works because the layout sub-menu is present in each row's
        // menu.
        for (int id : {1095, 1096, 1097, 1098}) {
            if (!M::Find(menu, id)->enabled) {
                greyed.append(id);
            }
        }
        EXPECT_EQ(greyed, c.greyed) << std::hex << c.model << " state " << c.state;
        EXPECT_EQ(!M::Find(menu, 1202)->enabled, c.doubleGreyed) << std::hex << c.model;
    }
    // The information item is greyed in a file playback only.
    M::Facts f = LiveDvr();
    // The item is greyed but not removed, so Find still returns it.
    f.tabs[0].state = 6;
    EXPECT_FALSE(M::Find(M::BuildLiveMenu(f, T), 1025)->enabled);
}

TEST(PaneMenuModel, SearchAndPlaybackTilesLoseTheLiveOnlyItems) {
    M::Facts f = LiveDvr();
    f.tabs[0].state = 2;
    f.live.live = false;
    f.live.doubleSize = true;
    const auto menu = M::BuildLiveMenu(f, T);
    const QStringList dump = Dump(menu);
    // Index 0 is the information item, so the slice starts at the first sub-menu. Two dashes
    // follow 1201: the indented one ends the sub-menu, where 1030, 1020 and 1271 have dropped out,
    // and the other separates the top-level blocks.
    EXPECT_EQ(dump.mid(1, 11), (QStringList{"> T80", "  1202 T69 #444 [x]", "  1203 T70 #450",
                                            "  1204 T71 #454", "  1205 T73", "  -", "  1201 T68",
                                            "  -", "-", "> T81", "  1078 T68 #452"}));
    EXPECT_TRUE(dump.contains("1079 Gate East DVR Search close"));
    EXPECT_EQ(M::Find(menu, 1021), nullptr);
    EXPECT_EQ(M::Find(menu, 1030), nullptr);
}

TEST(PaneMenuModel, CloseAndTabTextsFollowEachState) {
    const QString n = QStringLiteral("Yard");
    // The live and gateway columns hold the close text without and with the gateway flag. The flag
    // matters for states 2 to 4 alone, where "Yard DVR Search close" becomes "T82 Yard". States 5
    // and 6 leave the name out, and state 11 reads like live.
    const struct {
        int state;
        const char* live;
        const char* gateway;
        const char* tab;
    } cases[] = {
        {1, "T82 Yard", "T82 Yard", "3 (Live - Yard)"},
        {2, "Yard DVR Search close", "T82 Yard", "3 (Search - Yard)"},
        {3, "Yard Backup Search close", "T82 Yard", "3 (Search - Yard)"},
        {4, "Yard Record Search close", "T82 Yard", "3 (Search - Yard)"},
        {5, "Copy Search close", "Copy Search close", "3 (Copy Search)"},
        {6, "File Search close", "File Search close", "3 (File Search)"},
        {11, "T82 Yard", "T82 Yard", "3 (Live - Yard)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(M::CloseText(c.state, n, false, T), QString::fromLatin1(c.live)) << c.state;
        EXPECT_EQ(M::CloseText(c.state, n, true, T), QString::fromLatin1(c.gateway)) << c.state;
        // The tab argument counts from 0 and the text from 1, so tab 2 gives "3 (...)", and the
        // idle tab 4 below gives "Server 5".
        EXPECT_EQ(M::TabText(2, {c.state, n}), QString::fromLatin1(c.tab)) << c.state;
    }
    EXPECT_EQ(M::TabText(4, {0, QString()}), "Server 5");
}

TEST(PaneMenuModel, TheGatewayMenuActsOnTheGatewayTileWithoutLiveOnlyItems) {
    M::Facts f;
    f.currentTab = 0;
    f.tabs[0] = {11, QStringLiteral("Harbour")};
    f.model = 0x9001;
    // The gateway tile has its own selection and pause flags: gatePaused marks 1201 here, where
    // the live menu goes by the tile's own flags in f.live.
    f.gateSelected = true;
    f.gatePaused = true;
    f.split = 3;
    const QStringList dump = Dump(M::BuildGatewayMenu(f, T));
    // The first 15 lines end with the dash behind the close item, so the tab list starts at index
    // 15. The second sub-menu holds 1078 alone and, unlike in the live menu, has no dash of its
    // own.
    EXPECT_EQ(dump.mid(0, 15),
              (QStringList{"1025 T72 #449", "> T80", "  1202 T69 #444", "  1203 T70 #450",
                           "  1204 T71 #454", "  1205 T73", "  -", "  1201 T68 [x]", "  -", "-",
                           "> T81", "  1078 T68 #452", "-", "1079 T82 Harbour", "-"}));
    EXPECT_EQ(dump.mid(15, 5), QStringList({"1361 1 (Live - Harbour) [x]", "1362 Server 2",
                                            "1363 Server 3", "1364 Server 4", "1365 Server 5"}));
    EXPECT_TRUE(dump.contains("  1097 9 #446 [x]"));
    // A live tile is no gateway tile: the first block needs the latter.
    f.gateSelected = false;
    f.liveSelected = true;
    EXPECT_EQ(M::Find(M::BuildGatewayMenu(f, T), 1025), nullptr);
    EXPECT_NE(M::Find(M::BuildLiveMenu(f, T), 1025), nullptr);
}
