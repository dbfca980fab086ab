// The video area of the viewer against the device simulator (a DVR of 16
// channels on loopback): a click selects a tile, the split buttons show 1,
// 4, 9 and 16 tiles, a sequence of 3 s pages through 2 x 2 and comes back,
// and a right click shows the live menu with its items and marks.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/db/CDaoDatabase.h"
#include "common/db/CUiStringTable.h"
#include "common/dialogs/CLoginDlg.h"
#include "common/dialogs/CNoticeDlg.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "main/DevsimProcess.h"
#include "main/viewer_steps.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CMenuXP.h"
#include "viewer/channels/CSequenceDlg.h"
#include "viewer/channels/CSequencing.h"
#include "viewer/main/CTrayLock.h"
#include "viewer/main/CViewerDlg.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"

namespace {

using kxtest::WaitFor;
using kxtest::WhenModal;

// A shown menu as lines: id (">" for a sub-menu, "-" for a separator), text,
// "[x]" when checked, "(off)" when greyed; sub-menus indented.
void Dump(const CMenuXP& menu, const QString& indent, QStringList* out) {
    for (const CMenuXP::Entry& e : menu.Entries()) {
        if (e.action == nullptr || e.action->isSeparator()) {
            out->append(indent + QStringLiteral("-"));
            continue;
        }
        auto* sub = qobject_cast<CMenuXP*>(e.action->menu());
        QString line =
            indent + (sub != nullptr ? QStringLiteral(">") : QString::number(e.item->m_dwID));
        line += QLatin1Char(' ') + e.item->m_strText;
        if (e.action->isChecked()) {
            line += QStringLiteral(" [x]");
        }
        if (!e.action->isEnabled()) {
            line += QStringLiteral(" (off)");
        }
        out->append(line);
        if (sub != nullptr) {
            Dump(*sub, indent + QStringLiteral("  "), out);
        }
    }
}

class KestrinPaneDevsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CTrayLock::SetTrayAllowed(false);
        CNoticeDlg::SetObserver([this](CNoticeDlg& n) {
            n.SetStepTimer(&noticeTimer);
            QTimer::singleShot(0, [this] { noticeTimer.Tick(100); });
        });
        ASSERT_TRUE(devsim.Start({QStringLiteral("--channels"), QStringLiteral("16"),
                                  QStringLiteral("--model"), QStringLiteral("8001"),
                                  QStringLiteral("--rate"), QStringLiteral("10")}))
            << "devsim found no free port range";
        const QString dbPath = CDaoDatabase::DefaultPath(dir.path() + QLatin1Char('/'));
        QString error;
        ASSERT_TRUE(devsim.AddToDatabase(dbPath, &error)) << error.toStdString();
    }
    void TearDown() override {
        dlg.reset();
        CNoticeDlg::SetObserver({});
        devsim.Stop();
    }

    void Start() { ASSERT_TRUE(kxtest::ShowViewerLoggedIn(&dlg, dir.path())); }
    void Connect() {
        ASSERT_TRUE(kxtest::DoubleClickServer(*dlg, QStringLiteral("DEVSIM")));
        ASSERT_TRUE(WaitFor([this] { return Pictures() == 16; }, 60000))
            << Pictures() << " tiles show pictures";
    }

    CKVXLiveWnd* Tile(int place) {
        return dlg->findChild<CKVXLiveWnd*>(QStringLiteral("live_0_%1").arg(place));
    }
    int Pictures() {
        int n = 0;
        for (int p = 0; p < 16; ++p) {
            CKVXLiveWnd* tile = Tile(p);
            n += tile != nullptr && tile->m_tLastFrame.load() != 0 && tile->isVisible() ? 1 : 0;
        }
        return n;
    }
    QList<int> VisibleTiles() {
        QList<int> shown;
        for (int p = 0; p < 16; ++p) {
            if (Tile(p)->isVisible()) {
                shown.append(p);
            }
        }
        return shown;
    }
    // Sends a right click to a window and returns the menu it brings up.
    QStringList RightClick(QWidget* w) {
        QStringList shown;
        // Looks for the menu for 30 s of wall time; the wait below outlasts
        // the looking, so no look comes after this call has returned.
        const QDeadlineTimer deadline(30000);
        std::function<void()> grab = [&] {
            QTimer::singleShot(20, [&] {
                auto* menu = qobject_cast<CMenuXP*>(QApplication::activePopupWidget());
                if (menu != nullptr && menu->isVisible()) {
                    Dump(*menu, QString(), &shown);
                    menu->close();
                } else if (!deadline.hasExpired()) {
                    grab();
                }
            });
        };
        grab();
        // On a loaded machine the menu was seen to close again before any look
        // found it (its exec returned nothing), so the click goes again every
        // 5 s until the menu is seen. While a menu is open this wait does not
        // run: the looks above take it.
        QDeadlineTimer resend(0);
        WaitFor(
            [&] {
                if (!shown.isEmpty() || deadline.hasExpired()) {
                    return true;
                }
                if (resend.hasExpired()) {
                    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(20, 20),
                                            w->mapToGlobal(QPoint(20, 20)));
                    QApplication::sendEvent(w, &right);
                    resend.setRemainingTime(5000);
                }
                return false;
            },
            40000);
        if (shown.isEmpty()) {
            QTest::qWait(100);  // a look due at the deadline has run
        }
        return shown;
    }
    void Click(int id) {
        QTest::mouseClick(dlg->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id)),
                          Qt::LeftButton);
    }

    QTemporaryDir dir;
    kxtest::DevsimProcess devsim;
    std::unique_ptr<CViewerDlg> dlg;
    platform::ManualTickTimer noticeTimer;
};

TEST_F(KestrinPaneDevsimTest, SelectSplitSequenceAndTheLiveMenu) {
    Start();
    // Idle: a logo pane's menu holds only the tabs, the layouts, full screen,
    // sequence and exit; a new layout deselects the pane.
    auto* logo = dlg->findChild<QWidget*>(QStringLiteral("logo_3"));
    ASSERT_NE(logo, nullptr);
    const QStringList idle = RightClick(logo);
    EXPECT_EQ(dlg->Connections()->SelectedPane(), 3);
    ASSERT_FALSE(idle.isEmpty()) << "the logo pane's menu did not show";
    EXPECT_EQ(idle.first(), QStringLiteral("1361 Server 1 [x]"));
    EXPECT_EQ(idle.size(), 18) << idle.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(idle.last(), QStringLiteral("1000 ") + UiText(55));
    Click(1097);
    EXPECT_EQ(dlg->Connections()->SelectedPane(), -1);
    Click(1098);
    Connect();
    CViewerConnections& conn = *dlg->Connections();
    CServerSession& s = *conn.Session(0);

    // A click selects the tile: the connections name it, its border shows.
    QTest::mouseClick(Tile(5), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return conn.SelectedPlace() == 5; }, 30000));
    EXPECT_EQ(conn.SelectedKind(), CViewerConnections::Selection::kLive);
    EXPECT_EQ(conn.SelectedTileServer(), s.m_pServer);
    EXPECT_EQ(conn.SelectedChannel(), 6);
    EXPECT_EQ(Tile(5)->m_nFrameState.load(), CKVXLiveWnd::kFrameSelected);
    // Another tile takes the selection and the first one's border.
    QTest::mouseClick(Tile(9), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return conn.SelectedPlace() == 9; }, 30000));
    EXPECT_EQ(Tile(5)->m_nFrameState.load(), CKVXLiveWnd::kFramePlain);

    // Splits: one tile (the selected one's page), then 4, 9 and 16.
    Click(1095);
    EXPECT_EQ(VisibleTiles(), QList<int>{9});
    // In 1 x 1 the next page carries the selection and its border along.
    Click(1018);
    EXPECT_EQ(VisibleTiles(), QList<int>{10});
    EXPECT_EQ(conn.SelectedPlace(), 10);
    EXPECT_EQ(Tile(10)->m_nFrameState.load(), CKVXLiveWnd::kFrameSelected);
    EXPECT_EQ(Tile(9)->m_nFrameState.load(), CKVXLiveWnd::kFramePlain);
    Click(1096);
    EXPECT_EQ(VisibleTiles(), (QList<int>{0, 1, 2, 3}));
    Click(1097);
    EXPECT_EQ(VisibleTiles(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    Click(1098);
    EXPECT_EQ(VisibleTiles().size(), 16);

    // A 3 s sequence in 2 x 2 over tab 1: pages 4, 8, 12, then 0 again.
    Click(1096);
    ASSERT_EQ(s.m_nPage, 0);
    Click(1032);
    CSequenceDlg* seqDlg = dlg->SequenceDlg();
    ASSERT_TRUE(WaitFor([&] { return seqDlg->isVisible(); }, 30000));
    seqDlg->findChild<QLineEdit*>(QStringLiteral("ctl_1118"))->setText(QStringLiteral("3"));
    QTest::mouseClick(seqDlg->findChild<QWidget*>(QStringLiteral("ctl_1122")), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(seqDlg->findChild<QWidget*>(QStringLiteral("ctl_1127")), Qt::LeftButton);
    EXPECT_FALSE(seqDlg->isVisible());
    ASSERT_TRUE(dlg->Sequencing()->IsRunning());
    QList<int> pages;
    QList<qint64> at;
    int last = s.m_nPage;
    WaitFor(
        [&] {
            if (s.m_nPage != last) {
                last = s.m_nPage;
                pages.append(last);
                at.append(clock.elapsed());
            }
            return pages.size() == 4;
        },
        30000);
    EXPECT_EQ(pages, (QList<int>{4, 8, 12, 0}));
    for (int k = 0; k < at.size(); ++k) {
        const qint64 late = at[k] - 3000 * (k + 1);
        std::printf("sequence step %d: page %d at %lld ms (%+lld ms)\n", k + 1, pages[k],
                    static_cast<long long>(at[k]), static_cast<long long>(late));
        // Never early; late only by what a loaded machine adds to a timer
        // and to this loop's look (a 2 s or 4 s step is still far outside).
        EXPECT_GE(late, -300) << "step " << k + 1;
        EXPECT_LE(late, 1000) << "step " << k + 1;
    }
    EXPECT_EQ(VisibleTiles(), (QList<int>{0, 1, 2, 3}));
    // Button 1032 stops it.
    Click(1032);
    EXPECT_FALSE(dlg->Sequencing()->IsRunning());
    // So does a tab button, before its tab shows.
    Click(1032);
    QTest::mouseClick(seqDlg->findChild<QWidget*>(QStringLiteral("ctl_1127")), Qt::LeftButton);
    ASSERT_TRUE(dlg->Sequencing()->IsRunning());
    Click(1362);
    EXPECT_FALSE(dlg->Sequencing()->IsRunning());
    EXPECT_EQ(conn.CurrentTab(), 1);
    Click(1361);
    EXPECT_EQ(conn.CurrentTab(), 0);

    // A right click on a tile: the live menu with this tab's items and marks.
    const QStringList shown = RightClick(Tile(2));
    EXPECT_EQ(conn.SelectedPlace(), 2);
    const auto T = [](int n) { return UiText(n); };
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1025 ") + T(72),
                                  QStringLiteral("> ") + T(80),
                                  QStringLiteral("  1202 ") + T(69),
                                  QStringLiteral("  1203 ") + T(70),
                                  QStringLiteral("  1204 ") + T(71),
                                  QStringLiteral("  1205 ") + T(73),
                                  QStringLiteral("  -"),
                                  QStringLiteral("  1201 ") + T(68),
                                  QStringLiteral("  1030 ") + T(75),
                                  QStringLiteral("  -"),
                                  QStringLiteral("  1020 ") + T(77),
                                  QStringLiteral("  1271 ") + T(79),
                                  QStringLiteral("-"),
                                  QStringLiteral("> ") + T(81),
                                  QStringLiteral("  1078 ") + T(68),
                                  QStringLiteral("  1021 ") + T(75),
                                  QStringLiteral("  -"),
                                  QStringLiteral("  1012 ") + T(77),
                                  QStringLiteral("  1272 ") + T(79),
                                  QStringLiteral("-"),
                                  QStringLiteral("1079 ") + T(82).replace("%s", "DEVSIM"),
                                  QStringLiteral("-"),
                                  QStringLiteral("1361 1 (Live - DEVSIM) [x]"),
                                  QStringLiteral("1362 Server 2"),
                                  QStringLiteral("1363 Server 3"),
                                  QStringLiteral("1364 Server 4"),
                                  QStringLiteral("1365 Server 5"),
                                  QStringLiteral("-"),
                                  QStringLiteral("> ") + T(83),
                                  QStringLiteral("  1095 1"),
                                  QStringLiteral("  1096 4 [x]"),
                                  QStringLiteral("  1097 9"),
                                  QStringLiteral("  1098 16"),
                                  QStringLiteral("  -"),
                                  QStringLiteral("  1017 ") + T(59),
                                  QStringLiteral("  1018 ") + T(64),
                                  QStringLiteral("1019 ") + T(65),
                                  QStringLiteral("1032 ") + T(66),
                                  QStringLiteral("-"),
                                  QStringLiteral("1000 ") + T(55)}))
        << shown.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
