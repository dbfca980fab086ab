// Sequencing on fake tabs with the step timer ticked by hand against a fake
// clock: which page and tab each step shows, and when.
#include "viewer/channels/CSequencing.h"

#include "support/fake_clock.h"
#include "support/manual_tick_timer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct FakeTab {
    int state = 0;
    int channels = -1;
    int split = 4;
    int page = 0;
};

class SequencingTest : public ::testing::Test {
protected:
    SequencingTest() {
        auto timer = std::make_unique<platform::ManualTickTimer>();
        tick = timer.get();
        CSequencing::Hooks h;
        h.currentTab = [this] { return current; };
        h.tabState = [this](int t) { return tabs[static_cast<std::size_t>(t)].state; };
        h.split = [this] { return Cur().split; };
        h.page = [this] { return Cur().page; };
        h.channelCount = [this] { return Cur().channels; };
        h.layout = [this](int page, int split) {
            Cur().page = page;
            Cur().split = split;
            Shown();
        };
        h.selectTab = [this](int t) {
            current = t;  // at the page it was left at
            Shown();
        };
        h.showButton = [this](bool on) { log.append(on ? "button 274" : "button 273"); };
        h.closing = [this] { return closing; };
        seq = std::make_unique<CSequencing>(std::move(h), std::move(timer));
    }

    FakeTab& Cur() { return tabs[static_cast<std::size_t>(current)]; }
    void Shown() { shown.append(QStringLiteral("%1:%2").arg(current + 1).arg(Cur().page)); }
    void Live(int tab, int channels, int split = 2) {
        tabs[static_cast<std::size_t>(tab)] = {1, channels, split, 0};
    }
    // Lets the clock run to the next period and ticks; returns "tab:page"
    // of what is shown and the time at which it came.
    QString Step() {
        clock.AdvanceMs(tick->PeriodMs());
        tick->Tick();
        return QStringLiteral("%1 %2:%3").arg(clock.NowMs()).arg(current + 1).arg(Cur().page);
    }
    QStringList Steps(int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            out.append(Step());
        }
        return out;
    }

    std::array<FakeTab, 5> tabs{};
    int current = 0;
    bool closing = false;
    QStringList log;
    QStringList shown;
    platform::FakeClock clock;
    platform::ManualTickTimer* tick = nullptr;
    std::unique_ptr<CSequencing> seq;
};

}  // namespace

TEST_F(SequencingTest, PagesOfTheCurrentTabEveryWaitThenTheNextTickedLiveTab) {
    Live(0, 16);
    Live(1, 16);  // live but not ticked
    Live(2, 16);
    tabs[2].page = 12;  // left at its last page by an earlier round
    seq->StartSequence({true, false, true, false, false}, 5);
    EXPECT_EQ(log, QStringList{"button 274"});
    EXPECT_EQ(tick->PeriodMs(), 5000u);
    EXPECT_TRUE(seq->IsRunning());
    EXPECT_EQ(Steps(9),
              (QStringList{"5000 1:4", "10000 1:8", "15000 1:12", "20000 3:0", "25000 3:4",
                           "30000 3:8", "35000 3:12", "40000 1:0", "45000 1:4"}));
}

TEST_F(SequencingTest, SplitsChannelCountsAndLoneTabs) {
    // 1 x 1 steps a channel at a time; with only the current tab ticked the
    // sequence starts it again at page 0.
    Live(0, 3, 1);
    seq->StartSequence({true, false, false, false, false}, 3);
    EXPECT_EQ(tick->PeriodMs(), 3000u);
    EXPECT_EQ(Steps(4), (QStringList{"3000 1:1", "6000 1:2", "9000 1:0", "12000 1:1"}));
    seq->Stop();

    // Four channels in 2 x 2 are one page: each step moves to the next
    // ticked live tab, or shows page 0 again when there is none.
    Live(0, 4);
    Live(3, 4);
    tabs[3].state = 11;  // a gateway tab counts as live
    Live(4, 4);
    tabs[4].state = 2;  // a search does not
    seq->StartSequence({true, false, false, true, true}, 3);
    EXPECT_EQ(Steps(3), (QStringList{"15000 4:0", "18000 1:0", "21000 4:0"}));
    seq->Stop();
    tabs[3].state = 0;
    seq->StartSequence({true, false, false, true, true}, 3);
    EXPECT_EQ(Steps(2), (QStringList{"24000 1:0", "27000 1:0"}));

    // A tab without a server shows its first page again.
    seq->Stop();
    tabs[0].channels = -1;
    tabs[0].page = 4;
    seq->StartSequence({true, false, false, false, false}, 3);
    EXPECT_EQ(Step(), "30000 1:0");
}

TEST_F(SequencingTest, AStartOnAnUntickedTabMovesAtOnceAndTheTimerRunsEitherWay) {
    Live(0, 16);
    Live(2, 16);
    tabs[2].page = 8;
    seq->StartSequence({false, false, true, false, false}, 4);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(tabs[2].page, 0);
    EXPECT_TRUE(tick->IsRunning());
    seq->Stop();
    // No ticked tab is live: the current tab stays, the timer still runs and
    // pages the current tab.
    tabs[2].state = 0;
    seq->StartSequence({false, false, true, false, false}, 4);
    EXPECT_EQ(current, 2);
    EXPECT_TRUE(tick->IsRunning());
    EXPECT_EQ(Step(), "4000 3:4");
}

TEST_F(SequencingTest, StopAndBadWaits) {
    Live(0, 16);
    // Waits outside 3-60, or no number, start nothing.
    for (const char* text : {"2", "61", "", "abc", "-5"}) {
        EXPECT_FALSE(CSequencing::ParseWait(QString::fromLatin1(text))) << text;
    }
    EXPECT_EQ(CSequencing::ParseWait("3"), 3);
    EXPECT_EQ(CSequencing::ParseWait(" 60 "), 60);
    seq->StartSequence({true, false, false, false, false}, 2);
    seq->StartSequence({true, false, false, false, false}, 61);
    EXPECT_FALSE(seq->IsRunning());
    EXPECT_FALSE(tick->IsRunning());
    EXPECT_TRUE(log.isEmpty());

    seq->StartSequence({true, false, false, false, false}, 60);
    EXPECT_EQ(tick->PeriodMs(), 60000u);
    seq->Stop();
    EXPECT_FALSE(tick->IsRunning());
    EXPECT_FALSE(seq->IsRunning());
    EXPECT_EQ(log, (QStringList{"button 274", "button 273"}));
    seq->Stop();  // stopping twice changes nothing
    EXPECT_EQ(log.size(), 2);

    // A tick that comes while the program closes does nothing.
    seq->StartSequence({true, false, false, false, false}, 3);
    closing = true;
    shown.clear();
    seq->SequenceStep();
    EXPECT_TRUE(shown.isEmpty());
}
