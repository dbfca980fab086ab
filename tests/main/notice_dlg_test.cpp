// The timed notice of both programs: one block per second, the end when the
// time is up, Esc at once, only the lines that have text, and the keys it
// swallows. The second ticks come from a timer ticked by hand.
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "common/dialogs/CNoticeDlg.h"
#include "support/manual_tick_timer.h"
#include "uictrl/CKCBusyProgressCtrl.h"
#include "uictrl/CPrefsStatic.h"

namespace {

// The template type has to match the control as well as the id. The failure is logged here with
// the id, before a caller uses the pointer.
template <class T>
T* Ctl(const QWidget& dlg, int id) {
    T* w = dlg.findChild<T*>(QStringLiteral("ctl_%1").arg(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

// The dialog keeps the address of the timer, so both live in one heap object that is never moved
// while the tests pass its pointer around.
struct Shown {
    std::unique_ptr<CNoticeDlg> dlg;
    platform::ManualTickTimer timer;
};

// The texts, the duration and the hand-driven timer are all set before show, so the notice is
// complete and on its test timer from the first moment it is visible.
std::unique_ptr<Shown> Show(const CNoticeDlg::Params& params, int ms, const QString& l1,
                            const QString& l2, const QString& l3) {
    auto s = std::make_unique<Shown>();
    s->dlg = std::make_unique<CNoticeDlg>(params);
    s->dlg->SetTexts(QStringLiteral("Kestrin"), l1, l2, l3);
    s->dlg->SetDuration(ms);
    s->dlg->SetStepTimer(&s->timer);
    s->dlg->show();
    return s;
}

// The duration in whole seconds gives the number of blocks and the upper end of the range: 3000 ms
// makes 3 steps over 0 to 3, with the bar at 0 until the first tick.
TEST(NoticeDlg, ThreeSecondsAreThreeBlocksSteppedOncePerSecondThenItCloses) {
    auto s = Show(CNoticeDlg::ForViewer(), 3000, QStringLiteral("a"), {}, QStringLiteral("c"));
    CNoticeDlg& dlg = *s->dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("dlg_144"));
    auto* bar = Ctl<CKCBusyProgressCtrl>(dlg, 1074);
    EXPECT_EQ(bar->GetNumSteps(), 3);
    EXPECT_EQ(bar->GetMode(), CKCBusyProgressCtrl::kProgress);
    EXPECT_EQ(bar->GetColBlockFaceHi(), 0xFFFFFFu);
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(s->timer.PeriodMs(), 1000u);
    EXPECT_EQ(bar->GetCurPos(), 0);

    // Seconds one and two step the bar; the third ends the notice.
    const int expectedPos[] = {1, 2};
    for (int pos : expectedPos) {
        ASSERT_TRUE(s->timer.Tick());
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(bar->GetCurPos(), pos);
    }
    // The last tick closes the notice with IDOK, as if it had been confirmed, and stops the timer,
    // so ten more ticks run nothing.
    ASSERT_TRUE(s->timer.Tick());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), CNoticeDlg::IDOK);
    EXPECT_FALSE(s->timer.IsRunning());
    EXPECT_EQ(s->timer.Tick(10), 0);
}

// A part of a second counts as a whole one: 2500 ms takes 3 ticks, the same as 3000 ms.
TEST(NoticeDlg, DurationsEndAfterTheirWholeSeconds) {
    struct Case {
        int ms;
        int ticks;  // ticks until it closes
    };
    const Case cases[] = {{1000, 1}, {3000, 3}, {6000, 6}, {2500, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        auto s = Show(CNoticeDlg::ForViewer(), c.ms, QStringLiteral("x"), {}, {});
        // Tick returns how many ticks ran before the timer stopped, so offering 100 measures the
        // real count instead of assuming it.
        EXPECT_EQ(s->timer.Tick(100), c.ticks);
        EXPECT_FALSE(s->dlg->isVisible());
    }
}

// No tick is given here, so only a key can close the dialog, and Esc has to stop the timer as
// well.
TEST(NoticeDlg, EscClosesAtOnceWhileEnterAndF4AreSwallowed) {
    auto s = Show(CNoticeDlg::ForManager(), 5000, QStringLiteral("a"), {}, {});
    CNoticeDlg& dlg = *s->dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("dlg_167"));
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Enter);
    QTest::keyClick(&dlg, Qt::Key_F4);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(s->timer.IsRunning());
}

// The three texts go to 1096, 1097 and 1098 in order. An empty one hides its label, and the second
// text stays in 1097 when the first is empty.
TEST(NoticeDlg, OnlyLinesWithTextAreShownInTheLineColourUnderTheCaption) {
    auto s = Show(CNoticeDlg::ForViewer(), 3000, {}, QStringLiteral("second"), {});
    CNoticeDlg& dlg = *s->dlg;
    EXPECT_FALSE(Ctl<QLabel>(dlg, 1096)->isVisible());
    EXPECT_TRUE(Ctl<QLabel>(dlg, 1097)->isVisible());
    EXPECT_EQ(Ctl<QLabel>(dlg, 1097)->text(), QStringLiteral("second"));
    EXPECT_FALSE(Ctl<QLabel>(dlg, 1098)->isVisible());
    EXPECT_EQ(Ctl<QLabel>(dlg, 1097)->palette().color(QPalette::WindowText),
              QColor(0xFF, 0x20, 0x20));
    auto* caption = Ctl<CPrefsStatic>(dlg, 1025);
    EXPECT_EQ(caption->text(), QStringLiteral("Kestrin"));
    EXPECT_EQ(caption->m_fontWeight, 700);
    EXPECT_EQ(caption->m_fontHeight, 14);

    // The caption is larger in the manager, 16 against 14 in the viewer.
    auto m = Show(CNoticeDlg::ForManager(), 3000, {}, QStringLiteral("x"), {});
    EXPECT_EQ(Ctl<CPrefsStatic>(*m->dlg, 1025)->m_fontHeight, 16);
}

// ShowNotice returns only when the notice has closed, so the ticks have to come from inside its
// own event loop. Three of them use up the 3000 ms.
TEST(NoticeDlg, ShowNoticeRunsModallyUntilItsTimeIsUp) {
    platform::ManualTickTimer timer;
    int seen = 0;
    // The observer is handed the dialog that ShowNotice makes, which is the one chance to give it
    // the hand-driven timer.
    CNoticeDlg::SetObserver([&](CNoticeDlg& dlg) {
        ++seen;
        dlg.SetStepTimer(&timer);
        // Tick from inside the modal loop, once the dialog runs.
        QTimer::singleShot(0, [&] { timer.Tick(3); });
    });
    CNoticeDlg::ShowNotice(CNoticeDlg::ForViewer(), QStringLiteral("Kestrin"), QStringLiteral("a"),
                           {}, {}, 3000);
    // The observer refers to local variables of this test, so it must not stay set after they are
    // gone.
    CNoticeDlg::SetObserver({});
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(timer.IsRunning());
}

}  // namespace
