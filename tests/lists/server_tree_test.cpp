// The server tree widget (control 1056) over the seeded lists: its items and
// pictures, notices applied to the real widget, the colours of servers that
// sessions are using, and a screenshot with Korean names.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

#include "common/CGroupInfo.h"
#include "common/ServerChangeData.h"
#include "lists/lists_test_db.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerChangeReceiver.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/CServerTreeDelegate.h"
#include "viewer/lists/ISessionStates.h"
#include "viewer/lists/ServerTreeFill.h"

namespace {

using liststest::U;

// Stands in for the viewer's sessions. A session number with no entry reads as kIdle, so a test
// lists just the sessions that are doing something.
class SessionTable : public ISessionStates {
public:
    std::map<int, int> states;
    int GetSessionState(int session) const override {
        const auto it = states.find(session);
        return it == states.end() ? kIdle : it->second;
    }
};

class ServerTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("NanumGothic")));
        m_oldFont = QApplication::font();
        // Set before the tree is made, so the rows are measured and painted with a font that has
        // the Korean glyphs, whatever the machine's default is.
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
        t.Open();
        liststest::Seed(&t.db);
        lists.SetDatabase(&t.db);
        lists.LoadAll();
        // The window is the parent and deletes the tree; the fixture must not delete it as well.
        tree = new CServerTree(&window);
        tree->setGeometry(0, 0, 220, 260);
        window.resize(220, 260);
        window.setWindowTitle(QStringLiteral("Kestrin"));
        // Needs the loaded lists. ItemOf reads the item pointers kept in the list records, so it
        // works only after this call.
        tree->Fill(lists);
        window.show();
    }
    void TearDown() override { QApplication::setFont(m_oldFont); }

    // The number must be one the lists hold: the record found is used without a null check. The
    // pointer follows the record, so after a notice it has to be fetched again.
    QTreeWidgetItem* ItemOf(int server) {
        return static_cast<QTreeWidgetItem*>(lists.FindServer(server)->m_hTreeItem);
    }
    // RGB32 reads back with alpha 255, the same as qRgb() gives, so pixels can be compared with ==
    // against a plain colour.
    QImage Shot() {
        return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of the item's row that pass the test.
    template <typename Test>
    int Count(const QImage& shot, QTreeWidgetItem* item, Test test) {
        // Viewport coordinates, the same as those of the image Shot() takes.
        const QRect r = tree->visualItemRect(item);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                // The bounds test comes first, so the part of a row outside the image counts as
                // nothing and pixel() is never asked for a point it does not have.
                n += shot.rect().contains(x, y) && test(shot.pixel(x, y));
            }
        }
        return n;
    }
    int Count(const QImage& shot, QTreeWidgetItem* item, QRgb colour) {
        return Count(shot, item, [colour](QRgb c) { return c == colour; });
    }

    // Members are destroyed from the bottom up: the window and its tree go first, then the lists,
    // then the database that the lists point to.
    kxtest::TempDb t;
    CDeviceLists lists;
    QWidget window;
    CServerTree* tree = nullptr;

private:
    QFont m_oldFont;
};

TEST_F(ServerTreeTest, ShowsTheListsWithThePicturesOfBitmap134) {
    EXPECT_EQ(window.findChild<CServerTree*>(QStringLiteral("ctl_1056")), tree);
    EXPECT_EQ(DumpServerTree(*tree), liststest::SeededTree());
    for (const CGroupInfo* g : lists.Groups()) {
        EXPECT_TRUE(static_cast<QTreeWidgetItem*>(g->m_hTreeItem)->isExpanded());
    }

    // Each picture is its 19 x 18 cell of the strip, black left out.
    const QImage strip = utrix::LoadBitmapResource(134);
    // Fatal, as are the width and size checks, because the loops below read pixels by position.
    ASSERT_FALSE(strip.isNull());
    ASSERT_GE(strip.width(), 6 * 19);
    EXPECT_EQ(strip.height(), 18);
    // Picture i starts at x = 19 * i: picture 2 covers x 38 to 56, so its pixel (3, y) is compared
    // with strip pixel (41, y).
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QImage icon = tree->Images()[static_cast<std::size_t>(i)]
                                .pixmap(QSize(19, 18))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(19, 18));
        int drawn = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 19; ++x) {
                const QRgb cell = strip.pixel(19 * i + x, y);
                // The mask drops the alpha byte, so black counts as transparent whatever alpha the
                // strip was loaded with.
                if ((cell & 0xFFFFFF) == 0) {
                    EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0);
                } else {
                    EXPECT_EQ(icon.pixel(x, y), cell | 0xFF000000u);
                    ++drawn;
                }
            }
        }
        // A cell that is all black would pass every comparison above; this makes sure that there
        // was a picture to compare.
        EXPECT_GT(drawn, 20);
    }
    // Items carry the picture of their image number.
    const QImage dvr = tree->Images()[2].pixmap(QSize(19, 18)).toImage();
    EXPECT_EQ(ItemOf(1)->icon(0).pixmap(QSize(19, 18)).toImage(), dvr);
    EXPECT_EQ(ItemOf(1)->data(0, CServerTree::kImageRole).toInt(), 2);
}

TEST_F(ServerTreeTest, NoticesChangeTheWidget) {
    CServerChangeReceiver receiver(lists, tree);
    // Server 3 moves from group 1 to group 2 and gets Right = 1, which turns its picture from 1
    // into 2.
    SERVERCHANGE_DATA move;
    move.Kind = 1;
    move.Action = 1;
    move.Index = 3;
    move.GroupIndex = 2;
    move.Name = U("신규 장비");
    move.Model = QStringLiteral("8002");
    move.Right = 1;
    move.Type = 0;
    ASSERT_TRUE(receiver.OnCopyData(move.Encode()));
    // Group 2 is the second top-level row. It already holds two servers, so the moved one arrives
    // as its third child.
    EXPECT_EQ(tree->topLevelItem(1)->child(2), ItemOf(3));
    EXPECT_EQ(ItemOf(3)->data(0, CServerTree::kImageRole).toInt(), 2);

    // Deletes group 1 by a single group notice. The current item is one of its servers, so the
    // widget loses the very row it has selected.
    SERVERCHANGE_DATA drop;
    drop.Kind = 0;
    drop.Action = 2;
    drop.Index = 1;
    tree->setCurrentItem(ItemOf(1));
    ASSERT_TRUE(receiver.OnCopyData(drop.Encode()));
    EXPECT_TRUE(tree->updatesEnabled());
    // Server 3 survives the deletion because it had already moved to group 2; the servers still in
    // group 1 are gone with it.
    EXPECT_EQ(DumpServerTree(*tree),
              (QStringList{U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"),
                           U("  신규 장비 [2]"), U("빈 그룹 [0]")}));
    // Lets pending paints run over the items that are left, after the selected one has been
    // removed.
    QApplication::processEvents();
    EXPECT_FALSE(Shot().isNull());
}

TEST_F(ServerTreeTest, ServersInUsePaintInTheirSessionsColours) {
    // Text is smoothed against the pale background: blue text keeps full
    // blue with equal, low red and green; magenta keeps full red and blue.
    const auto blue = [](QRgb c) {
        // Halfway between text (64, 64, 255) and background (224, 225, 255) red is 144 and fails;
        // at 60 percent text it is 128 and passes. The bare background, with red 224, never
        // counts.
        return qBlue(c) >= 250 && qRed(c) < 140 && qAbs(qRed(c) - qGreen(c)) < 8;
    };
    const auto magenta = [](QRgb c) {
        return qRed(c) >= 250 && qBlue(c) >= 250 && qGreen(c) < 140;
    };
    const QRgb pale = qRgb(224, 225, 255);
    SessionTable sessions;
    tree->SetSessionStates(&sessions);

    lists.FindServer(1)->m_nSession = 0;  // 정문 DVR: live
    lists.FindServer(2)->m_nSession = 1;  // 주차장 카메라: search on the device
    lists.FindServer(3)->m_nSession = 2;  // 신규 장비: live, but never logged in
    // Session 3 has no entry in the map below, so SessionTable reports it as idle.
    lists.FindServer(6)->m_nSession = 3;  // 영상 서버: a session that is idle
    sessions.states = {
        {0, ISessionStates::kLive}, {1, ISessionStates::kSearch}, {2, ISessionStates::kLive}};
    // Changing the map tells the tree nothing, so each change is followed by a refresh before the
    // next shot.
    tree->RefreshStates();
    QApplication::processEvents();

    QImage shot = Shot();
    EXPECT_GT(Count(shot, ItemOf(1), pale), 100);
    EXPECT_GT(Count(shot, ItemOf(1), blue), 5);
    EXPECT_GT(Count(shot, ItemOf(2), pale), 100);
    EXPECT_GT(Count(shot, ItemOf(2), magenta), 5);
    // Three ways to stay plain: a live session on a server never logged in to (3), no session set
    // here (4), and an idle session (6).
    for (int plain : {3, 4, 6}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Count(shot, ItemOf(plain), pale), 0);
    }
    // The group rows are never coloured.
    EXPECT_EQ(Count(shot, tree->topLevelItem(0), pale), 0);

    // Gateway and both playbacks.
    sessions.states = {{0, ISessionStates::kGateway},
                       {1, ISessionStates::kLocalPlayback},
                       {3, ISessionStates::kBackupPlayback}};
    tree->RefreshStates();
    QApplication::processEvents();
    shot = Shot();
    EXPECT_GT(Count(shot, ItemOf(1), blue), 5);
    EXPECT_GT(Count(shot, ItemOf(2), magenta), 5);
    EXPECT_GT(Count(shot, ItemOf(6), magenta), 5);

    const QDir out(qEnvironmentVariable("KX_BIN_DIR") + QStringLiteral("/../shots"));
    QDir().mkpath(out.path());
    EXPECT_TRUE(window.grab().save(out.filePath(QStringLiteral("ctl_1056.png")), "PNG"));
}

// Keeps the last item option the tree's delegate hands to the style.
class RecordingStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                // A copy by value, since the option belongs to the caller and may be gone once the
                // paint call returns.
                last = *item;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl() is const in QStyle.
    mutable QStyleOptionViewItem last;
};

TEST_F(ServerTreeTest, SelectedWithFocusKeepsTheDefaultColours) {
    SessionTable sessions;
    sessions.states = {{0, ISessionStates::kLive}};
    tree->SetSessionStates(&sessions);
    lists.FindServer(1)->m_nSession = 0;
    const QColor pale(224, 225, 255);
    const QColor blue(64, 64, 255);

    auto* style = new RecordingStyle;
    // setStyle() does not take ownership, so the tree is made the parent and deletes the style.
    style->setParent(tree);
    tree->setStyle(style);
    auto* delegate = qobject_cast<CServerTreeDelegate*>(tree->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex index = tree->indexFromItem(ItemOf(1));
    // What the style is asked to draw for the states a view gives an item.
    const auto drawn = [&](QStyle::State state) {
        QImage img(200, 20, QImage::Format_RGB32);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.initFrom(tree);
        opt.rect = QRect(0, 0, 200, 20);
        // Replaces the state that initFrom() took from the widget, so the tree's real focus cannot
        // leak into the case being tried.
        opt.state = QStyle::State_Enabled | QStyle::State_Active | state;
        opt.widget = tree;
        delegate->paint(&p, opt, index);
        return style->last;
    };
    // No flag, selected alone and focus alone all keep the session's colours; it takes both
    // together to bring the selection's.
    for (const QStyle::State state : {QStyle::State(), QStyle::State(QStyle::State_Selected),
                                      QStyle::State(QStyle::State_HasFocus)}) {
        SCOPED_TRACE(int(state));
        const QStyleOptionViewItem o = drawn(state);
        EXPECT_EQ(o.backgroundBrush.color(), pale);
        EXPECT_EQ(o.palette.color(QPalette::Text), blue);
        // With the flag still set the style would draw its highlight in place of the pale
        // background.
        EXPECT_FALSE(o.state.testFlag(QStyle::State_Selected));
        EXPECT_EQ(o.text, U("정문 DVR"));
    }
    const QStyleOptionViewItem focused = drawn(QStyle::State_Selected | QStyle::State_HasFocus);
    EXPECT_EQ(focused.backgroundBrush.style(), Qt::NoBrush);
    EXPECT_NE(focused.palette.color(QPalette::Text), blue);
    EXPECT_TRUE(focused.state.testFlag(QStyle::State_Selected));

    // The widget itself: selected without focus it keeps the session's
    // colours; with focus (when the platform gives it) the selection's.
    tree->setStyle(nullptr);
    tree->setCurrentItem(ItemOf(1));
    // Somewhere else for the focus to go while the window stays active. It is destroyed at the end
    // of the test, before the window, so the parent does not delete it a second time.
    QLineEdit elsewhere(&window);
    elsewhere.setGeometry(0, 240, 100, 20);
    elsewhere.show();
    QApplication::setActiveWindow(&window);
    elsewhere.setFocus();
    QApplication::processEvents();
    // Fatal, because the pixel count below means something only if the row is selected and the
    // tree really lacks the focus.
    ASSERT_FALSE(tree->hasFocus());
    ASSERT_TRUE(ItemOf(1)->isSelected());
    EXPECT_GT(Count(Shot(), ItemOf(1), pale.rgb()), 100);
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    EXPECT_EQ(Count(Shot(), ItemOf(1), pale.rgb()), 0);
}

}  // namespace
