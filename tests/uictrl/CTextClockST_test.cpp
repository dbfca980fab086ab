#include "uictrl/CTextClockST.h"

#include "support/manual_tick_timer.h"
#include "uictrl/CClockST.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(CTextClockSTTest, TextOfAnInjectedClock) {
    struct Case {
        QDateTime now;
        const char* text;
    };
    const Case cases[] = {
        {At(2004, 3, 5, 9, 7, 3), "2004-03-05  09:07:03"},
        {At(1999, 12, 31, 23, 59, 59), "1999-12-31  23:59:59"},
        {At(2026, 1, 1, 0, 0, 0), "2026-01-01  00:00:00"},
    };
    for (const Case& c : cases) {
        CTextClockST clock;
        clock.SetTimeSource([&] { return c.now; });
        QImage background(120, 20, QImage::Format_RGB32);
        background.fill(Qt::darkBlue);
        EXPECT_EQ(clock.Start(background), 0u);
        EXPECT_EQ(clock.ClockText(), c.text);
        EXPECT_EQ(clock.size(), QSize(120, 20));
    }
}

TEST(CTextClockSTTest, SecondStartChangesNothingAndPlainUntilStarted) {
    QDateTime now = At(2004, 3, 5, 9, 7, 3);
    CTextClockST clock;
    clock.setText("plain");
    clock.resize(80, 20);
    clock.SetTimeSource([&] { return now; });
    EXPECT_FALSE(clock.IsRunning());
    EXPECT_TRUE(clock.ClockText().isEmpty());

    QImage background(100, 24, QImage::Format_RGB32);
    background.fill(Qt::black);
    EXPECT_EQ(clock.Start(background), 0u);
    QImage other(50, 50, QImage::Format_RGB32);
    other.fill(Qt::red);
    EXPECT_EQ(clock.Start(other), 0u);
    EXPECT_EQ(clock.size(), QSize(100, 24));  // the second start kept the first bitmap
    EXPECT_TRUE(clock.IsRunning());
    const QImage shot = clock.grab().toImage();
    EXPECT_EQ(shot.pixel(1, 1), qRgb(0, 0, 0));

    now = now.addSecs(1);
    clock.Refresh();
    EXPECT_EQ(clock.ClockText(), "2004-03-05  09:07:04");
}

// A started clock destroyed before its first tick must leave no timer that
// could call into it. An injected timer shows the stop directly; the clocks'
// own timers are run through the event loop past their period, next to a
// living clock that must tick meanwhile (so a timer that never fires fails
// too). The time sources count their reads: a dead clock reads no more.
TEST(CTextClockSTTest, DestroyedClocksLeaveNoTimerAndLivingOnesTick) {
    QImage bg(10, 10, QImage::Format_RGB32);
    bg.fill(Qt::black);
    const QImage big(110, 17, QImage::Format_RGB32);
    const QImage small(80, 13, QImage::Format_RGB32);
    const QDateTime now = At(2004, 3, 5, 9, 7, 3);

    platform::ManualTickTimer textTimer;
    platform::ManualTickTimer digitTimer;
    int injectedReads = 0;
    auto text = std::make_unique<CTextClockST>();
    text->SetTimer(&textTimer);
    text->SetTimeSource([&] {
        ++injectedReads;
        return now;
    });
    text->Start(bg);
    auto digits = std::make_unique<CClockST>();
    digits->SetTimer(&digitTimer);
    digits->SetTimeSource([&] {
        ++injectedReads;
        return now;
    });
    ASSERT_EQ(digits->Start(bg, big, small, 1), 0u);
    ASSERT_TRUE(textTimer.IsRunning());
    ASSERT_TRUE(digitTimer.IsRunning());
    text.reset();
    digits.reset();
    ASSERT_FALSE(textTimer.IsRunning());  // checked before ticking into a dead clock
    ASSERT_FALSE(digitTimer.IsRunning());
    EXPECT_FALSE(textTimer.Tick());
    EXPECT_FALSE(digitTimer.Tick());
    EXPECT_EQ(injectedReads, 2);  // one read by each Start

    // Their own timers. The dead ones start first, so they would come due
    // no later than the living one.
    int deadReads = 0;
    int liveReads = 0;
    auto deadText = std::make_unique<CTextClockST>();
    deadText->SetTimeSource([&] {
        ++deadReads;
        return now;
    });
    deadText->Start(bg);
    auto deadDigits = std::make_unique<CClockST>();
    deadDigits->SetTimeSource([&] {
        ++deadReads;
        return now;
    });
    ASSERT_EQ(deadDigits->Start(bg, big, small, 1), 0u);
    CTextClockST live;
    live.SetTimeSource([&] {
        ++liveReads;
        return now;
    });
    live.Start(bg);
    ASSERT_TRUE(live.IsRunning());
    deadText.reset();
    deadDigits.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveReads >= 2; }, 30000));
    QTest::qWait(200);  // past the coarse timers' slack
    EXPECT_EQ(deadReads, 2);
}

// Digit strips whose digit n is a solid grey of level 10 n + 5, so a pixel
// of the composed picture names the digit drawn there.
QImage Strip(int digitWidth, int height) {
    QImage strip(digitWidth * 10, height, QImage::Format_RGB32);
    QPainter p(&strip);
    for (int n = 0; n < 10; ++n) {
        p.fillRect(n * digitWidth, 0, digitWidth, height,
                   QColor(10 * n + 5, 10 * n + 5, 10 * n + 5));
    }
    return strip;
}

int DigitAt(const QImage& img, int x, int y) {
    return (qRed(img.pixel(x, y)) - 5) / 10;
}

TEST(CClockSTTest, DigitsPlacedFromTheStrips) {
    CClockST clock;
    clock.SetTimeSource([] { return At(2004, 3, 5, 9, 7, 3); });
    QImage bg(100, 50, QImage::Format_RGB32);
    bg.fill(Qt::white);
    ASSERT_EQ(clock.Start(bg, Strip(11, 17), Strip(8, 13), 1), 0u);
    const std::array<int, 14> monthFirst = {0, 3, 0, 5, 2, 0, 0, 4, 0, 9, 0, 7, 0, 3};
    EXPECT_EQ(clock.Digits(), monthFirst);
    const QImage img = clock.Compose();
    // Small date digits at y 3: year 04, then day 05, then month 03.
    EXPECT_EQ(DigitAt(img, 7 + 3, 3 + 5), 0);
    EXPECT_EQ(DigitAt(img, 17 + 3, 3 + 5), 4);
    EXPECT_EQ(DigitAt(img, 47 + 3, 3 + 5), 5);
    EXPECT_EQ(DigitAt(img, 77 + 3, 3 + 5), 3);
    EXPECT_EQ(DigitAt(img, 80 + 3, 26 + 5), 3);  // seconds
    EXPECT_EQ(DigitAt(img, 18 + 5, 22 + 8), 9);  // hours
    EXPECT_EQ(DigitAt(img, 53 + 5, 22 + 8), 7);  // minutes
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));

    CClockST dayFirst;
    dayFirst.SetTimeSource([] { return At(2004, 3, 5, 9, 7, 3); });
    dayFirst.Start(bg, Strip(11, 17), Strip(8, 13), 0);
    EXPECT_EQ(dayFirst.Digits()[1], 5);
    EXPECT_EQ(dayFirst.Digits()[3], 3);

    CClockST missing;
    EXPECT_EQ(missing.Start(bg, QImage(), Strip(8, 13), 0), 1u);
    EXPECT_FALSE(missing.IsRunning());
    EXPECT_EQ(CClockST::GetVersionI(), 13);
    EXPECT_STREQ(CClockST::GetVersionC(), "1.3");
}

}  // namespace

namespace {

TEST(CTextClockSTTest, EachTickReadsTheClockAgain) {
    platform::ManualTickTimer timer;
    QDateTime now = At(2004, 3, 5, 23, 59, 59);
    CTextClockST clock;
    clock.SetTimer(&timer);
    clock.SetTimeSource([&] { return now; });
    QImage bg(10, 10, QImage::Format_RGB32);
    bg.fill(Qt::black);
    clock.Start(bg);
    EXPECT_EQ(timer.PeriodMs(), 1000u);
    now = now.addSecs(1);
    ASSERT_TRUE(timer.Tick());
    EXPECT_EQ(clock.ClockText(), "2004-03-06  00:00:00");

    platform::ManualTickTimer digitTimer;
    CClockST digits;
    digits.SetTimer(&digitTimer);
    digits.SetTimeSource([&] { return now; });
    digits.Start(bg, QImage(110, 17, QImage::Format_RGB32), QImage(80, 13, QImage::Format_RGB32),
                 0);
    now = now.addSecs(61);
    ASSERT_TRUE(digitTimer.Tick());
    EXPECT_EQ(digits.Digits()[11], 1);  // 00:01:01
    EXPECT_EQ(digits.Digits()[13], 1);
    digits.SetTimer(nullptr);
    clock.SetTimer(nullptr);
}

}  // namespace
