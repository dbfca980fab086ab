#include "uictrl/CLabel.h"
#include "uictrl/CTimeLabel.h"

#include "NoticeSink.h"

#include <gtest/gtest.h>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

using namespace utrix;

std::vector<int> Range(int from, int to) {
    std::vector<int> v(std::size_t(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(TimeBar, ColumnsForTheExamples) {
    std::uint8_t map[kSecondMapBytes] = {};
    map[0] = 0x80;  // second 0
    EXPECT_EQ(TimeBarColumns(map, 602), std::vector<int>{0});
    EXPECT_EQ(TimeBarColumns(map, 302), std::vector<int>{0});
    std::fill(std::begin(map), std::end(map), 0);
    map[74] = 0x01;  // second 599
    EXPECT_TRUE(SecondRecorded(map, 599));
    EXPECT_EQ(TimeBarColumns(map, 602), std::vector<int>{599});
    EXPECT_EQ(TimeBarColumns(map, 452), std::vector<int>{299});
    EXPECT_EQ(TimeBarColumns(map, 500), std::vector<int>{299});  // 500 is still narrow
    EXPECT_EQ(TimeBarColumns(map, 501), std::vector<int>{599});

    std::fill(std::begin(map), std::end(map), 0xFF);
    EXPECT_EQ(TimeBarColumns(map, 300), Range(0, 299));
    EXPECT_EQ(TimeBarColumns(map, 602), Range(0, 599));

    // Every other byte empty: groups of 4 columns, 4 pixels apart.
    for (int i = 0; i < kSecondMapBytes; ++i) {
        map[i] = i % 2 == 0 ? 0xFF : 0x00;
    }
    const std::vector<int> cols = TimeBarColumns(map, 300);
    ASSERT_GE(cols.size(), 8u);
    EXPECT_EQ(std::vector<int>(cols.begin(), cols.begin() + 8),
              (std::vector<int>{0, 1, 2, 3, 8, 9, 10, 11}));

    // Two seconds a column when narrow: either bit of a pair paints it.
    std::fill(std::begin(map), std::end(map), 0);
    map[1] = 0x40 | 0x08 | 0x01;  // seconds 9, 12, 15
    EXPECT_EQ(TimeBarColumns(map, 300), (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(TimeBarColumns(map, 602), (std::vector<int>{9, 12, 15}));
}

TEST(TimeBar, TicksAndMarkerCaps) {
    const std::vector<int> t602 = TimeBarTicks(602);
    ASSERT_EQ(t602.size(), 20u);
    EXPECT_EQ(t602[0], 0);
    EXPECT_EQ(t602[1], 30);
    EXPECT_EQ(t602[2], 60);
    EXPECT_EQ(t602[19], 570);
    const std::vector<int> t452 = TimeBarTicks(452);
    EXPECT_EQ(t452[1], 22);
    EXPECT_EQ(t452[18], 405);
    EXPECT_EQ(TimeBarMarkerCaps(100, 30),
              (std::vector<MarkerCap>{{0, 98, 102}, {29, 98, 102}, {1, 99, 101}, {28, 99, 101}}));
}

TEST(TimeBar, PaintsRecordTicksAndMarker) {
    CTimeLabel bar;
    bar.resize(602, 30);
    bar.SetBkColor(0xDCBEA0);
    std::uint8_t map[kSecondMapBytes] = {};
    map[5] = 0xF0;  // seconds 40..43
    bar.SetRecordTime(map).SetCurrentPos(100);
    QImage shot = bar.grab().toImage();
    const QRgb bg = qRgb(0xA0, 0xBE, 0xDC);
    EXPECT_EQ(shot.pixel(41, 15), qRgb(0x40, 0xFF, 0x40));
    EXPECT_EQ(shot.pixel(44, 15), bg);
    EXPECT_EQ(shot.pixel(30, 15), qRgb(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(shot.pixel(100, 15), qRgb(0x40, 0x40, 0xFF));
    EXPECT_EQ(shot.pixel(98, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(97, 0), bg);
    EXPECT_EQ(shot.pixel(99, 28), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(98, 28), bg);

    bar.InitRecordTime();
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

TEST(LabelLogic, TextFlagsFromTheStaticStyle) {
    struct Case {
        unsigned style;
        QString text;
        int flags;
    };
    const Case cases[] = {
        {SS_LEFT, "a", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
        {SS_CENTER, "a", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
        {SS_RIGHT, "a", Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
        {SS_LEFTNOWORDWRAP, "a", Qt::AlignLeft | Qt::AlignTop},
        {SS_LEFT, "a\tb", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs},
        {SS_CENTERIMAGE, "one line", Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine},
        {SS_CENTERIMAGE, "two\r\nlines", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelTextFlags(c.style, c.text), c.flags) << c.style << " " << c.text.size();
    }
}

TEST(LabelLogic, GradientBandsInFixedPoint) {
    // 100 steps over 400 pixels: 4-pixel bands, red 0 -> 200 in steps of 2.
    const auto bands = GradientBands(QRect(0, 0, 403, 10), 0x000000, 0x0000C8, 100);
    ASSERT_EQ(bands.size(), 100u);
    EXPECT_EQ(bands[0], (GradientBand{QRect(0, 0, 4, 10), 0x000000}));
    EXPECT_EQ(bands[1].colour, 0x000002U);
    EXPECT_EQ(bands[99].colour, 0x0000C6U);
    EXPECT_EQ(bands[99].rect, QRect(396, 0, 7, 10));  // the last band reaches the edge
    // Fewer pixels than steps: one band a pixel; descending channels.
    const auto narrow = GradientBands(QRect(0, 0, 10, 5), 0xFF0000, 0x000000, 100);
    ASSERT_EQ(narrow.size(), 10u);
    EXPECT_EQ(narrow[0].colour, 0xFF0000U);
    EXPECT_EQ(narrow[1].colour, 0xE50000U);  // (65280 - 6528) >> 8 = 229
    EXPECT_EQ(narrow[9].rect, QRect(9, 0, 1, 5));
    EXPECT_TRUE(GradientBands(QRect(0, 0, 0, 5), 0, 0xFFFFFF, 100).empty());
}

TEST(LabelLogic, LinksOpenOnlyWebAndMailAddresses) {
    struct Case {
        LinkKind kind;
        QString target, text;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {LinkKind::Web, "https://example.com/a?b=1", "x", "https://example.com/a?b=1"},
        {LinkKind::Web, "", "http://example.com", "http://example.com"},
        {LinkKind::Web, "", "calc.exe", std::nullopt},
        {LinkKind::Web, "", "/bin/sh -c reboot", std::nullopt},
        {LinkKind::Web, "file:///etc/passwd", "x", std::nullopt},
        {LinkKind::Web, "javascript:alert(1)", "x", std::nullopt},
        {LinkKind::Web, "http://", "x", std::nullopt},
        {LinkKind::Web, "http://exa mple.com", "x", std::nullopt},
        {LinkKind::Mail, "", "someone@example.com", "mailto:someone@example.com"},
        {LinkKind::Mail, "", "not an address", std::nullopt},
        {LinkKind::Mail, "", "a@b", std::nullopt},
        {LinkKind::None, "https://example.com", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = LabelLinkUrl(c.kind, c.target, c.text);
        ASSERT_EQ(got.has_value(), c.url.has_value())
            << c.target.toStdString() << "|" << c.text.toStdString();
        if (got) {
            EXPECT_EQ(got->toString(), *c.url);
        }
    }
}

struct LabelFixture : ::testing::Test {
    NoticeSink dlg;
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
        CLabel::SetUrlOpener([](const QUrl&) { return false; });
    }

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
    EXPECT_EQ(CountColour(label->grab().toImage(), red), 0);
    QTest::qWait(600);
    EXPECT_TRUE(label->BlinkPhase());
    EXPECT_GT(CountColour(label->grab().toImage(), red), 0);
    label->FlashText(false);
    EXPECT_FALSE(label->IsFlashing());
    EXPECT_EQ(label->GetFlashType(), CLabel::None);
    EXPECT_GT(CountColour(label->grab().toImage(), red), 0);
}

TEST_F(LabelFixture, LinkClickOpensACheckedAddressOrNotifiesTheParent) {
    label->SetText("www.example.com calc").SetLink(true, false);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(opened.empty());  // not an address: nothing runs
    label->SetHyperLink("https://example.com/help");
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.com/help");

    label->SetHyperLink("").SetText("http://example.com/own");
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].toString(), "http://example.com/own");

    label->SetText("help@example.com").SetMailLink(true, false);
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].toString(), "mailto:help@example.com");

    label->SetLink(true, true);
    dlg.Take();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(dlg.Take(), (std::vector<RecordedNotice>{{WM_NOTIFY, 1138, LABEL_LINKCLICK}}));
}

}  // namespace
