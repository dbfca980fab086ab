// printhost end to end: a recording made by the tiles' own recorder, its
// picture printed through the print dialog into a PDF, and the PDF read back
// with the poppler tools: where the picture lies on the rendered sheet and
// which way up, where the caption line sits, the text (its spaces read back
// as spaces), one page, the job's name.
#include "tests/search/print_fixture.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The sheet is rendered at this many pixels an inch.
constexpr double kDpi = 100.0;

double UnitsToPixels(double units) {
    return units / 2540.0 * kDpi;
}
double UnitsToPoints(double units) {
    return units / 2540.0 * 72.0;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
};

ToolRun Execute(const QString& program, const QStringList& args, bool utc = false) {
    QProcess p;
    if (utc) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive
};

bool Saturated(QRgb c) {
    const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
    return hi - lo > 100;
}

Box ColouredBox(const QImage& page) {
    Box b;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (!Saturated(page.pixel(x, y))) {
                continue;
            }
            b.left = b.left < 0 ? x : std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = b.top < 0 ? y : b.top;
            b.bottom = y;
        }
    }
    return b;
}

// The words pdftotext -bbox finds, with their boxes in points.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> Words(const QByteArray& html) {
    std::vector<Word> words;
    static const QRegularExpression re(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    auto it = re.globalMatch(QString::fromUtf8(html));
    while (it.hasNext()) {
        const auto m = it.next();
        const QString text = m.captured(5);
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

class PrintPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // KX_PRINT_KEEP=1 keeps the recording, PDFs and renderings to look at.
        if (qEnvironmentVariableIsSet("KX_PRINT_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("print files in %s\n", qPrintable(dir.path()));
        }
        kvx = printtest::WriteRecording(dir.filePath(QStringLiteral("rec")));
        ASSERT_FALSE(kvx.isEmpty());
    }

    // printhost, then the sheet as pixels and the words with their boxes.
    void Print(const QStringList& options, const QString& name) {
        pdf = dir.filePath(name + QStringLiteral(".pdf"));
        const ToolRun host = Execute(QStringLiteral(KX_PRINTHOST),
                                     QStringList{"--kvx", kvx, "--pdf", pdf} + options, true);
        ASSERT_EQ(host.exitCode, 0) << host.out.toStdString();
        const QString prefix = dir.filePath(name);
        const ToolRun ppm =
            Execute(QStringLiteral("pdftoppm"),
                    {"-r", QString::number(kDpi), "-png", "-singlefile", pdf, prefix});
        ASSERT_EQ(ppm.exitCode, 0) << ppm.out.toStdString();
        page = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        const ToolRun text = Execute(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
        ASSERT_EQ(text.exitCode, 0) << text.out.toStdString();
        words = Words(text.out);
        const ToolRun plain = Execute(QStringLiteral("pdftotext"), {pdf, "-"});
        ASSERT_EQ(plain.exitCode, 0) << plain.out.toStdString();
        plainText = QString::fromUtf8(plain.out);
    }

    // The words that read `wanted` one after another, as one box.
    std::optional<Word> FindLine(const QString& wanted) const {
        const QStringList parts = wanted.split(QLatin1Char(' '));
        for (std::size_t i = 0; i + parts.size() <= words.size(); ++i) {
            Word line = words[i];
            bool same = true;
            for (qsizetype k = 0; k < parts.size() && same; ++k) {
                const Word& w = words[i + static_cast<std::size_t>(k)];
                same = w.text == parts[k];
                line.xMin = std::min(line.xMin, w.xMin);
                line.xMax = std::max(line.xMax, w.xMax);
                line.yMin = std::min(line.yMin, w.yMin);
                line.yMax = std::max(line.yMax, w.yMax);
            }
            if (same) {
                line.text = wanted;
                return line;
            }
        }
        return std::nullopt;
    }

    QString Text() const {
        QStringList all;
        for (const Word& w : words) {
            all << w.text;
        }
        return all.join(QLatin1Char(' '));
    }

    QTemporaryDir dir;
    QString kvx;
    QString pdf;
    QImage page;
    std::vector<Word> words;
    QString plainText;
};

TEST_F(PrintPdfTest, CentredPictureThirtyMillimetresDownWithCaptionAndText) {
    Print({"--align", "1", "--caption", "1", "--size", "16", "--text", "정문 카메라 3번 출력 시험"},
          QStringLiteral("centred"));

    // A4 at 100 dpi.
    EXPECT_EQ(page.width(), 827);
    EXPECT_EQ(page.height(), 1170);
    // 704 x 240, height doubled: 183.04 x 124.80 mm from (9.48 mm, 30 mm).
    const Box b = ColouredBox(page);
    EXPECT_NEAR(b.top, UnitsToPixels(3000), 1.5);
    EXPECT_NEAR(b.left, UnitsToPixels(948), 1.5);
    EXPECT_NEAR(b.right + 1, UnitsToPixels(948 + 18304), 1.5);
    EXPECT_NEAR(b.bottom + 1, UnitsToPixels(3000 + 12480), 1.5);
    // Its middle is at 101 mm, the middle of the text column.
    EXPECT_NEAR((b.left + b.right + 1) / 2.0, UnitsToPixels(10100), 1.5);
    // The first row on top: red above, blue below.
    const int middle = (b.top + b.bottom) / 2;
    const QRgb above = page.pixel((b.left + b.right) / 2, middle - 20);
    const QRgb below = page.pixel((b.left + b.right) / 2, middle + 20);
    EXPECT_GT(qRed(above), 150);
    EXPECT_LT(qBlue(above), 80);
    EXPECT_GT(qBlue(below), 150);
    EXPECT_LT(qRed(below), 80);

    // The caption line: channel and the recording's time, centred under the
    // picture between 3 and 10 mm below it; its spaces copy out as spaces.
    EXPECT_TRUE(plainText.contains(QStringLiteral("3 CH : 2026-03-14 09-26-53")))
        << plainText.toStdString();
    EXPECT_FALSE(plainText.contains(QChar(1))) << "a space read back as U+0001";
    const std::optional<Word> caption = FindLine(QStringLiteral("3 CH : 2026-03-14 09-26-53"));
    ASSERT_TRUE(caption.has_value()) << Text().toStdString();
    EXPECT_NEAR((caption->xMin + caption->xMax) / 2, UnitsToPoints(10100), 1.5);
    EXPECT_NEAR(caption->yMin, UnitsToPoints(3000 + 12480 + 300), 1.0);
    EXPECT_LE(caption->yMax, UnitsToPoints(3000 + 12480 + 1000));

    // The free text, in its own place 30 mm below the picture, at 16 points
    // (an em of 5.71 mm).
    EXPECT_TRUE(plainText.contains(QStringLiteral("정문 카메라 3번 출력 시험")))
        << plainText.toStdString();
    const std::optional<Word> text = FindLine(QStringLiteral("정문 카메라 3번 출력 시험"));
    ASSERT_TRUE(text.has_value()) << Text().toStdString();
    EXPECT_NEAR(text->xMin, UnitsToPoints(3000), 1.0);
    EXPECT_NEAR(text->yMin, UnitsToPoints(3000 + 12480 + 3000), 1.0);
    EXPECT_NEAR(text->yMax - text->yMin, UnitsToPoints(571) * 1.15, 1.5);

    const ToolRun info = Execute(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0);
    const QString infoText = QString::fromUtf8(info.out);
    EXPECT_TRUE(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << info.out.toStdString();
    EXPECT_TRUE(
        infoText.contains(QRegularExpression(QStringLiteral("Title:\\s+이미지/텍스트 출력"))))
        << info.out.toStdString();
}

TEST_F(PrintPdfTest, LeftHalfSizeWithoutCaption) {
    Print({"--align", "0", "--caption", "0", "--zoom", "50"}, QStringLiteral("left"));
    const Box b = ColouredBox(page);
    EXPECT_NEAR(b.top, UnitsToPixels(3000), 1.5);
    EXPECT_NEAR(b.left, UnitsToPixels(3000), 1.5);
    EXPECT_NEAR(b.right + 1, UnitsToPixels(3000 + 352 * 26), 1.5);
    EXPECT_NEAR(b.bottom + 1, UnitsToPixels(3000 + 240 * 26), 1.5);
    EXPECT_TRUE(words.empty()) << Text().toStdString();
}

TEST_F(PrintPdfTest, RefusesWhatItCannotPrint) {
    const QString out = dir.filePath(QStringLiteral("none.pdf"));
    struct Case {
        QStringList args;
    } cases[] = {
        {{"--kvx", dir.filePath(QStringLiteral("missing.kvx")), "--pdf", out}},
        {{"--kvx", kvx, "--pdf", out, "--size", "11"}},
        {{"--kvx", kvx, "--pdf", out, "--align", "3"}},
        {{"--kvx", kvx, "--pdf", out, "--zoom", "1x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun r = Execute(QStringLiteral(KX_PRINTHOST), c.args, true);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(QFile::exists(out));
    }
}

}  // namespace
