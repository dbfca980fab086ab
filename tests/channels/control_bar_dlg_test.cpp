// The control bar on screen (offscreen): its controls found by their ids,
// the places a bar width gives them, the time bar's colour and marker, and
// clicks reaching the main window's side.
#include "support/manual_tick_timer.h"
#include "uictrl/CLabel.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTimeLabel.h"
#include "viewer/channels/CControlBarDlg.h"
#include "viewer/channels/IControlBarOwner.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Writes down what the bar asks of the main window. It has no session to offer, so these tests
// cover the bar and its clicks, not playback.
class FakeOwner final : public IControlBarOwner {
public:
    CServerSession* CurrentSession() override { return nullptr; }
    void ShowPlaybackMode(const QString& text, int mode) override { modes.push_back({mode, text}); }
    void SelectChannel(int position) override { selected.push_back(position); }
    void Relay(int relay) override { relays.push_back(relay); }

    std::vector<std::pair<int, QString>> modes;
    std::vector<int> selected;
    std::vector<int> relays;
};

class BarDlgTest : public ::testing::Test {
protected:
    BarDlgTest() {
        auto t = std::make_unique<platform::ManualTickTimer>();
        // The bar takes ownership of the timer. This plain pointer stays valid only while the bar
        // lives and lets a test tick by hand.
        timer = t.get();
        bar = std::make_unique<CControlBarDlg>(&owner, nullptr, std::move(t));
        bar->SetBarWidth(1280);
        // The bar must be shown, because isVisible() on a child is false while its window is
        // hidden.
        bar->show();
    }
    CSkinButton* Button(int id) {
        // Finds a control by its object name, for example ctl_1611; an unknown id gives null.
        return bar->findChild<CSkinButton*>(QStringLiteral("ctl_%1").arg(id));
    }
    QImage Look(QWidget* w) { return w->grab().toImage(); }

    FakeOwner owner;
    platform::ManualTickTimer* timer = nullptr;
    std::unique_ptr<CControlBarDlg> bar;
};

TEST_F(BarDlgTest, EveryControlCarriesItsIdAndTheWidthPlacesThem) {
    EXPECT_EQ(bar->objectName(), QStringLiteral("dlg_140"));
    for (int id : {1611, 1626, 1681, 1696, 1627, 1630, 1701, 1704, 1706, 1711}) {
        EXPECT_NE(Button(id), nullptr) << id;
    }
    // 16 channels, 16 captions, 4 relays, 4 speeds and 6 playback buttons make 46.
    EXPECT_EQ(bar->findChildren<CSkinButton*>().size(), 46);
    EXPECT_NE(bar->findChild<CLabel*>(QStringLiteral("ctl_1131")), nullptr);
    EXPECT_NE(bar->findChild<CLabel*>(QStringLiteral("ctl_1132")), nullptr);
    auto* time = bar->findChild<CTimeLabel*>(QStringLiteral("ctl_1011"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->geometry(), QRect(669, 14, 602, 30));
    EXPECT_EQ(Button(1706)->geometry(), QRect(208, 13, 34, 33));
    // The playback buttons stand 36 apart, so the sixth is at 208 + 5 * 36 = 388.
    EXPECT_EQ(Button(1711)->geometry(), QRect(388, 13, 34, 33));
    EXPECT_EQ(Button(1627)->geometry(), QRect(602, 11, 35, 35));
    EXPECT_EQ(bar->size(), QSize(1280, 53));
    EXPECT_EQ(bar->findChild<QWidget*>(QStringLiteral("ctl_1115"))->geometry(),
              QRect(0, 0, 1280, 53));

    bar->SetBarWidth(779);
    // The variable still points to the same control; a new width moves it and does not rebuild it.
    EXPECT_EQ(time->geometry(), QRect(468, 14, 302, 30));
    EXPECT_EQ(Button(1706)->x(), 190);
    bar->SetBarWidth(1000);
    EXPECT_EQ(time->geometry(), QRect(468, 14, 302, 30)) << "1000 leaves the time bar";
    // The buttons do move at 1000, although the time bar keeps the place that 779 gave it.
    EXPECT_EQ(Button(1706)->x(), 184);
}

TEST_F(BarDlgTest, TimeBarIsPaintedInItsColourAndItsMarkerScalesWithTheBar) {
    // Switches to the playback face, since the time bar is hidden in the live one.
    bar->SetLiveMode(0, 1);
    CTimeLabel* time = bar->TimeBar();
    ASSERT_TRUE(time->isVisible());
    // Between the tick marks the background shows: 0xDCBEA0 as a COLORREF.
    EXPECT_EQ(Look(time).pixelColor(10, 10), QColor(0xA0, 0xBE, 0xDC));

    bar->SetRecordPosition(300);
    // Ten minutes span the bar: 300 * 602 / 600 = 301. The bar keeps the second and not the
    // column, so a width of 302 gives 151 and one of 452 gives 226.
    EXPECT_EQ(time->GetCurrentPos(), 301);
    bar->SetBarWidth(779);
    EXPECT_EQ(time->GetCurrentPos(), 151) << "the same second on a narrower bar";
    bar->SetBarWidth(950);
    EXPECT_EQ(time->GetCurrentPos(), 226);
    bar->InitRecordTime();
    EXPECT_EQ(time->GetCurrentPos(), -1);
    bar->SetBarWidth(1280);
    // A cleared marker stays cleared; a new width must not bring the old second back.
    EXPECT_EQ(time->GetCurrentPos(), -1);
}

TEST_F(BarDlgTest, ClicksReachTheMainWindowAndADisabledRelayLooksAndStaysOff) {
    // Enables the relay buttons as well as the channels, which the clicks below depend on.
    bar->EnableChannelButtons(1, 16);
    bar->ShowPage(0, 16, 16);
    QTest::mouseClick(Button(1613), Qt::LeftButton);
    QTest::mouseClick(Button(1627), Qt::LeftButton);
    QTest::mouseClick(Button(1627), Qt::LeftButton);
    EXPECT_EQ(owner.selected, std::vector<int>{2});
    // Both clicks pass the same relay number. Turning the second one into "off" is left to the
    // owner's side.
    EXPECT_EQ(owner.relays, (std::vector<int>{1, 1}));

    const QImage ready = Look(Button(1628));
    bar->EnableRelayButtons(false);
    EXPECT_FALSE(Button(1628)->isEnabled());
    EXPECT_NE(Look(Button(1628)), ready) << "a relay that cannot act is greyed";
    QTest::mouseClick(Button(1628), Qt::LeftButton);
    // Still the two calls from before: the click on the disabled button added none.
    EXPECT_EQ(owner.relays.size(), 2u);

    // A blinking channel changes its look on each tick of the window timer.
    const QImage rest = Look(Button(1611));
    bar->SetChannelEvent(1, 0);
    // The first blink step runs inside the call, so the look has changed before any tick.
    EXPECT_NE(Look(Button(1611)), rest);
    timer->Tick();
    EXPECT_EQ(Look(Button(1611)), rest);
    bar->SetChannelEvent(0, 0);
    EXPECT_FALSE(timer->IsRunning());

    // Esc and Enter leave the bar as it is.
    QTest::keyClick(bar.get(), Qt::Key_Escape);
    QTest::keyClick(bar.get(), Qt::Key_Return);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(BarDlgTest, FacesShowEitherTheChannelsOrThePlaybackControls) {
    EXPECT_TRUE(Button(1611)->isVisible());
    EXPECT_FALSE(Button(1706)->isVisible());
    EXPECT_FALSE(bar->TimeBar()->isVisible());
    // The second argument governs stepping and halting. With 0, stop (1706) is disabled while
    // forward play (1709) stays usable.
    bar->SetLiveMode(0, 0);
    EXPECT_FALSE(Button(1611)->isVisible());
    EXPECT_FALSE(Button(1627)->isVisible());
    EXPECT_TRUE(Button(1701)->isVisible());
    EXPECT_TRUE(Button(1709)->isVisible());
    EXPECT_TRUE(Button(1709)->isEnabled());
    EXPECT_FALSE(Button(1706)->isEnabled());
    EXPECT_TRUE(bar->TimeBar()->isVisible());
    // Relay numbers start at 1, so 1629, two after 1627, is relay 3. The tip is set even while the
    // button is hidden.
    EXPECT_EQ(Button(1629)->toolTip(), QStringLiteral("Relay 3 ON/OFF"));
}

}  // namespace
