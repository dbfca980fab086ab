/*
 * Checks the time bar and the label by what they paint and by what a click causes. Widgets are
 * grabbed into images and compared by exact pixel colour, while link clicks end either in a
 * replaceable URL opener that only records, or as a notice in the parent window. The opener is
 * shared by all labels, so the fixture replaces it on the way out.
 */
#include "uictrl/CLabel.h"
#include "uictrl/CTimeLabel.h"

#include "NoticeSink.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cstdint>
#include <vector>

namespace {

using namespace utrix;

TEST(TimeBar, PaintsRecordTicksAndMarker) {
    CTimeLabel bar;
    bar.resize(602, 30);
    // Colours given to the controls carry red in the low byte, so 0xDCBEA0 paints as red 0xA0,
    // green 0xBE, blue 0xDC.
    bar.SetBkColor(0xDCBEA0);
    std::uint8_t map[kSecondMapBytes] = {};
    // Each byte covers eight seconds with the earliest in the top bit: byte 5 starts at second 40,
    // and 0xF0 sets its first four.
    map[5] = 0xF0;  // seconds 40..43
    bar.SetRecordTime(map).SetCurrentPos(100);
    QImage shot = bar.grab().toImage();
    const QRgb bg = qRgb(0xA0, 0xBE, 0xDC);
    EXPECT_EQ(shot.pixel(41, 15), qRgb(0x40, 0xFF, 0x40));
    EXPECT_EQ(shot.pixel(44, 15), bg);
    EXPECT_EQ(shot.pixel(30, 15), qRgb(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(shot.pixel(100, 15), qRgb(0x40, 0x40, 0xFF));
    // The marker's head narrows downwards: column 98 is black in row 0 but background in row 28,
    // where column 99 is still black.
    EXPECT_EQ(shot.pixel(98, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(97, 0), bg);
    EXPECT_EQ(shot.pixel(99, 28), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(98, 28), bg);

    bar.InitRecordTime();
    // Position -1 means no marker, so the scan below may meet only tick and background colours.
    EXPECT_EQ(bar.GetCurrentPos(), -1);
    shot = bar.grab().toImage();
    int tickColumns = 0;
    for (int x = 0; x < 602; ++x) {
        const QRgb p = shot.pixel(x, 15);
        if (p == qRgb(0xFA, 0xFA, 0xFA)) {
            ++tickColumns;
        } else {
            EXPECT_EQ(p, bg) << x;
        }
    }
    EXPECT_EQ(tickColumns, 20);
}

struct LabelFixture : ::testing::Test {
    NoticeSink dlg;
    // The parent widget owns the label and deletes it, so the fixture never does.
    CLabel* label = new CLabel("Label", &dlg);
    std::vector<QUrl> opened;

    LabelFixture() {
        SetControlId(label, 1138);
        label->setGeometry(0, 0, 134, 14);
        CLabel::SetUrlOpener([this](const QUrl& u) {
            opened.push_back(u);
            return true;
        });
        dlg.show();
    }
    ~LabelFixture() override {
        // The opener set above captures this fixture; a harmless one must take its place before
        // the fixture goes away.
        CLabel::SetUrlOpener([](const QUrl&) { return false; });
    }

    // Counts exact matches only. Blended pixels at glyph edges are missed, so callers test for
    // zero or more than zero, not for a fixed number.
    static int CountColour(const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                n += img.pixel(x, y) == c ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(LabelFixture, SettersChainAndPaintTheStatusLook) {
    label->SetTextColor(0xEBC88A).SetBkColor(0x472104).SetFontSize(10).SetText("DVR");
    EXPECT_EQ(label->text(), "DVR");
    EXPECT_EQ(label->LabelFont().pointSize(), 10);
    const QImage shot = label->grab().toImage();
    EXPECT_EQ(shot.pixel(133, 13), qRgb(0x04, 0x21, 0x47));
    EXPECT_GT(CountColour(shot, qRgb(0x8A, 0xC8, 0xEB)), 0);
}

TEST_F(LabelFixture, BlinkingTextVanishesEveryOtherTickAndStops) {
    label->SetTextColor(0x0000FF).SetBkColor(0xFFFFFF).SetFontBold(true);
    const QRgb red = qRgb(255, 0, 0);
    ASSERT_GT(CountColour(label->grab().toImage(), red), 0);
    label->FlashText(true);
    EXPECT_TRUE(label->IsFlashing());
    // Flashing starts with the text hidden, and no event loop has run yet, so the first tick
    // cannot have changed that.
    EXPECT_EQ(CountColour(label->grab().toImage(), red), 0);
    // The next tick (half a second) brings the text back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->BlinkPhase(); }, 30000));
    EXPECT_GT(CountColour(label->grab().toImage(), red), 0);
    label->FlashText(false);
    EXPECT_FALSE(label->IsFlashing());
    EXPECT_EQ(label->GetFlashType(), CLabel::None);
    // Stopping must leave the text visible whichever phase the blink was in.
    EXPECT_GT(CountColour(label->grab().toImage(), red), 0);
}

TEST_F(LabelFixture, LinkClickOpensACheckedAddressOrNotifiesTheParent) {
    // With no link target set, the label's own text serves as the address. The second argument
    // false makes the label open the link itself; true, used further down, sends a notice instead.
    label->SetText("www.example.com calc").SetLink(true, false);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());  // not an address: nothing runs
    label->SetHyperLink("https://example.com/help");
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.com/help");

    // Emptying the target brings back the fallback to the text.
    label->SetHyperLink("").SetText("http://example.com/own");
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].toString(), "http://example.com/own");

    label->SetText("help@example.com").SetMailLink(true, false);
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].toString(), "mailto:help@example.com");

    label->SetLink(true, true);
    // Drops notices left from earlier steps, so the comparison below sees just those of the next
    // click.
    dlg.Take();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{{WM_NOTIFY, 1138, LABEL_LINKCLICK}}));
}

}  // namespace
