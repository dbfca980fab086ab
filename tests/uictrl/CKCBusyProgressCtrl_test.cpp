#include "uictrl/CKCBusyProgressCtrl.h"

#include "support/manual_tick_timer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QRgb Rgb(platform::COLORREF c) {
    return platform::ColorrefToRgb(c);
}

// 10 blocks on 110 pixels with 1 pixel between: every block 10 wide at 11 i.
struct Bar {
    Bar(int blocks, int pos) : ctrl(blocks, pos) {
        ctrl.resize(blocks * 11, 20);
        ctrl.Recalc();
    }
    CKCBusyProgressCtrl ctrl;
};

TEST(CKCBusyProgressCtrlTest, BusyHighlightBouncesBetweenTheEnds) {
    Bar bar(10, 0);
    std::vector<int> seen;
    for (int i = 0; i < 20; ++i) {
        bar.ctrl.StepIt();
        seen.push_back(bar.ctrl.GetCurPos());
    }
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    EXPECT_EQ(seen, expected);
    // The plan lights exactly the block at the position.
    const auto blocks = bar.ctrl.PlanBlocks();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(blocks[static_cast<std::size_t>(i)].hilite, i == 2) << i;
        EXPECT_EQ(blocks[static_cast<std::size_t>(i)].left, 11 * i);
        EXPECT_EQ(blocks[static_cast<std::size_t>(i)].right, 11 * i + 10);
    }
}

TEST(CKCBusyProgressCtrlTest, DegenerateBarsStayOnTheBar) {
    // No blocks: one block, no division by zero.
    CKCBusyProgressCtrl none(0, 0);
    none.resize(50, 10);
    none.Recalc();
    EXPECT_EQ(none.GetNumSteps(), 1);
    EXPECT_DOUBLE_EQ(none.BlockWidth(), 49.0);
    // A one-block busy bar keeps its block lit.
    for (int i = 0; i < 3; ++i) {
        none.StepIt();
        EXPECT_EQ(none.GetCurPos(), 0);
    }
    // An empty range fills nothing and writes 100 % free.
    none.SetMode(CKCBusyProgressCtrl::kProgress);
    none.SetRange(0, 0);
    none.SetCurPos(5);
    none.SetTextShow(1);
    const auto blocks = none.PlanBlocks();
    EXPECT_FALSE(blocks[0].hilite);
    EXPECT_EQ(blocks[0].partialRight, 0);
    EXPECT_EQ(none.PlanText(blocks).text, "100% Free");
    // A position past the upper end fills the bar and no more.
    none.SetRange(0, 100);
    none.SetCurPos(1000);
    EXPECT_TRUE(none.PlanBlocks()[0].hilite);
}

struct FillCase {
    int lower, upper, pos;
    int full;          // blocks lit
    int partialWidth;  // pixels of the partial fill in block `full`
};

TEST(CKCBusyProgressCtrlTest, ProgressFillsWholeAndPartialBlocks) {
    const FillCase cases[] = {
        {0, 100, 35, 3, 5}, {0, 100, 0, 0, 0},   {0, 100, 100, 10, 0},
        {0, 100, 99, 9, 9}, {50, 150, 85, 3, 5},  // measured from the lower end
        {0, 100, -5, 0, 0},
    };
    for (const FillCase& c : cases) {
        Bar bar(10, 0);
        bar.ctrl.SetMode(CKCBusyProgressCtrl::kProgress);
        bar.ctrl.SetRange(c.lower, c.upper);
        bar.ctrl.SetCurPos(c.pos);
        const auto blocks = bar.ctrl.PlanBlocks();
        for (int i = 0; i < 10; ++i) {
            const auto& b = blocks[static_cast<std::size_t>(i)];
            EXPECT_EQ(b.hilite, i < c.full) << c.pos << " block " << i;
            // The fill stops one pixel inside the block's edge.
            const int expectedPartial = (i == c.full && c.partialWidth != 0)
                                            ? std::min(b.left + 1 + c.partialWidth, b.right - 1)
                                            : 0;
            EXPECT_EQ(b.partialRight, expectedPartial) << c.pos << " block " << i;
        }
    }
}

TEST(CKCBusyProgressCtrlTest, PaintsBlocksAndPartialFill) {
    Bar bar(10, 0);
    bar.ctrl.SetMode(CKCBusyProgressCtrl::kProgress);
    bar.ctrl.SetCurPos(35);
    const QImage img = bar.ctrl.grab().toImage();
    EXPECT_EQ(img.pixel(5, 10), Rgb(0xFFDCBE));               // block 0 lit
    EXPECT_EQ(img.pixel(33, 10), Rgb(0x875A32));              // block 3 edge
    EXPECT_EQ(img.pixel(36, 10), Rgb(0xFFDCBE));              // partial fill, half of block 3
    EXPECT_EQ(img.pixel(41, 10), Rgb(0xDCBEA0));              // the rest of block 3 plain
    EXPECT_EQ(img.pixel(50, 10), Rgb(0xDCBEA0));              // block 4 plain
    EXPECT_EQ(img.pixel(43, 10), Rgb(bar.ctrl.GetColBkg()));  // padding
}

TEST(CKCBusyProgressCtrlTest, OneBlockPercentText) {
    struct Case {
        int pos;
        int blink;
        const char* text;
        platform::COLORREF color;
        bool rightOfFill;
    };
    const Case cases[] = {
        {30, 0, "70% Free", 0xFFFFFF, true},
        {50, 0, "50% Free", 0xFFFFFF, true},
        {80, 0, "80% Use", 0xDCBEA0, false},
        {80, 1, "80% Use", 0x0000FF, false},
    };
    for (const Case& c : cases) {
        CKCBusyProgressCtrl bar(1, 0);
        bar.resize(101, 20);
        bar.Recalc();
        bar.SetMode(CKCBusyProgressCtrl::kProgress);
        bar.SetTextShow(1);
        bar.SetBlink(c.blink);
        bar.SetCurPos(c.pos);
        const auto blocks = bar.PlanBlocks();
        const auto text = bar.PlanText(blocks);
        ASSERT_TRUE(text.shown);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.color, c.color);
        const int edge = blocks[0].partialRight;
        EXPECT_EQ(edge, 1 + c.pos);
        EXPECT_EQ(text.left, c.rightOfFill ? edge : 0);
        EXPECT_EQ(text.right, c.rightOfFill ? 101 : edge);
    }
}

TEST(CKCBusyProgressCtrlTest, ModesTimerAndNotices) {
    Bar bar(10, 0);
    bar.ctrl.SetMode(3);
    EXPECT_EQ(bar.ctrl.GetMode(), CKCBusyProgressCtrl::kBusy);
    bar.ctrl.Start();
    EXPECT_TRUE(bar.ctrl.IsRunning());
    bar.ctrl.SetMode(CKCBusyProgressCtrl::kProgress);
    EXPECT_FALSE(bar.ctrl.IsRunning());
    bar.ctrl.Start();  // busy mode only
    EXPECT_FALSE(bar.ctrl.IsRunning());

    platform::SendNotice(&bar.ctrl, WM_BUSY_SETMODE, 1, 0);
    platform::SendNotice(&bar.ctrl, WM_BUSY_SETNUMSTEPS, 5, 0);
    platform::SendNotice(&bar.ctrl, WM_BUSY_SETRANGE, 10, 20);
    platform::SendNotice(&bar.ctrl, WM_BUSY_SETSPEED, 40, 0);
    platform::SendNotice(&bar.ctrl, WM_BUSY_SETCURPOS, 4, 0);
    platform::SendNotice(&bar.ctrl, WM_BUSY_STEPIT, 0, 0);
    int lower = 0;
    int upper = 0;
    bar.ctrl.GetRange(lower, upper);
    EXPECT_EQ(bar.ctrl.GetNumSteps(), 5);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 20);
    EXPECT_EQ(bar.ctrl.GetSpeed(), 40);
    EXPECT_EQ(bar.ctrl.GetCurPos(), 3);
    platform::SendNotice(&bar.ctrl, WM_BUSY_START, 0, 0);
    EXPECT_TRUE(bar.ctrl.IsRunning());
    platform::SendNotice(&bar.ctrl, WM_BUSY_END, 0, 0);
    EXPECT_FALSE(bar.ctrl.IsRunning());
}

// A running bar destroyed before its next step must leave no timer that
// could step it. An injected timer shows the stop directly; the bars' own
// timers are run through the event loop for many periods, next to a living
// bar that must keep stepping meanwhile (so a timer that never fires fails
// too). A step into the dead bar would write freed memory, which a build
// with AddressSanitizer reports.
TEST(CKCBusyProgressCtrlTest, DestroyedBarLeavesNoTimerAndALivingOneSteps) {
    platform::ManualTickTimer timer;
    auto injected = std::make_unique<CKCBusyProgressCtrl>(10, 0);
    injected->SetStepTimer(&timer);
    injected->Start();
    ASSERT_TRUE(timer.IsRunning());
    injected.reset();
    ASSERT_FALSE(timer.IsRunning());  // checked before ticking into a dead bar
    EXPECT_FALSE(timer.Tick());
    EXPECT_EQ(timer.StopCount(), timer.StartCount());

    // One parented, as in a dialog, that ends with its parent.
    auto parent = std::make_unique<QWidget>();
    auto* child = new CKCBusyProgressCtrl(10, 0, parent.get());
    child->SetSpeed(1);
    child->Start();
    auto dead = std::make_unique<CKCBusyProgressCtrl>(10, 0);
    dead->SetSpeed(1);
    dead->Start();
    CKCBusyProgressCtrl live(10, 0);
    live.SetSpeed(1);
    live.Start();
    ASSERT_TRUE(live.IsRunning());
    parent.reset();
    dead.reset();
    // The far end is nine steps away: the living bar kept stepping while the
    // dead bars' timers, had they survived, came due many times.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.GetCurPos() == 9; }, 30000));
    QTest::qWait(20);
    EXPECT_TRUE(live.IsRunning());
}

}  // namespace

namespace {

TEST(CKCBusyProgressCtrlTest, CreatePlacesAndMeasuresTheBlocks) {
    QWidget parent;
    CKCBusyProgressCtrl bar;
    ASSERT_TRUE(bar.Create(&parent, QRect(5, 5, 110, 20), 1234));
    EXPECT_EQ(bar.objectName(), "ctl_1234");
    EXPECT_EQ(bar.parentWidget(), &parent);
    EXPECT_DOUBLE_EQ(bar.BlockWidth(), 10.0);
    bar.SetInterBlockPadding(0);
    EXPECT_DOUBLE_EQ(bar.BlockWidth(), 11.0);
}

}  // namespace

namespace {

TEST(CKCBusyProgressCtrlTest, StartedBarStepsOnItsTimerUntilEnded) {
    platform::ManualTickTimer timer;
    CKCBusyProgressCtrl bar(4, 0);
    bar.SetStepTimer(&timer);
    bar.SetSpeed(250);
    bar.Start();
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.PeriodMs(), 250u);
    EXPECT_EQ(timer.Tick(5), 5);
    EXPECT_EQ(bar.GetCurPos(), 1);  // 1 2 3 2 1
    bar.End();
    EXPECT_FALSE(timer.Tick());
    bar.Start();
    bar.SetMode(CKCBusyProgressCtrl::kProgress);  // a mode change stops it
    EXPECT_FALSE(timer.IsRunning());
    bar.SetStepTimer(nullptr);  // its own timer again, before this one goes
}

}  // namespace
