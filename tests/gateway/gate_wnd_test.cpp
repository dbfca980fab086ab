// The gateway tile as a window: pause, invert, clicks and borders, what an
// expose paints, snapshots, and a tile whose buffer is gone.
#include "gateway_fixture.h"

#include "gatewnd/CKVXGateWnd.h"
#include "outside/Zentrel/Zentrel.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using gatewaytest::Bytes;

// The parent: takes the tile's notices.
class Host : public QWidget {
public:
    struct Click {
        platform::WPARAM tile;
        platform::LPARAM code;
    };
    std::vector<Click> clicks;

protected:
    bool event(QEvent* e) override {
        if (auto* n = platform::AsNotice(e); n != nullptr && n->Message() == WM_GATE_CLICK) {
            clicks.push_back({n->WParam(), n->LParam()});
            return true;
        }
        return QWidget::event(e);
    }
};

// Raw pixels: the top half one colour, the bottom half another (BGR).
Bytes TwoHalves(QRgb top, QRgb bottom) {
    Bytes bottomUp(CGatePicture::kPictureBytes);
    for (int y = 0; y < CGatePicture::kHeight; ++y) {
        const QRgb c = y < CGatePicture::kHeight / 2 ? top : bottom;
        std::uint8_t* row =
            bottomUp.data() + (CGatePicture::kHeight - 1 - y) * CGatePicture::kRowBytes;
        for (int x = 0; x < CGatePicture::kWidth; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(qBlue(c));
            row[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(c));
            row[x * 3 + 2] = static_cast<std::uint8_t>(qRed(c));
        }
    }
    return gatewaytest::Ztv(2, bottomUp);
}

class GateWnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsFile = dir.filePath("settings.ini");
        host.resize(400, 300);
        tile = new CKVXGateWnd(dir.path(), &host, settingsFile);
        ASSERT_TRUE(tile->Create(0, 0, 362, 245, 0));
        tile->CHConnect(3);
        host.show();
        tile->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void Draw(const Bytes& frame) {
        tile->DrawRawImage(static_cast<std::uint32_t>(frame.size()), 1, frame.data());
    }
    // What the window shows now, from a fresh paint.
    QImage Shown() { return tile->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    Bytes Copy() {
        Bytes out(CGatePicture::kPictureBytes);
        tile->CopyFrameImage(out.data());
        return out;
    }

    QTemporaryDir dir;
    QString settingsFile;
    Host host;
    CKVXGateWnd* tile = nullptr;
};

// Now in the process's zone, as the snapshot names it.
QString LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &tm);
    return QString::fromLatin1(text);
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);

TEST_F(GateWnd, ShowsFramesUnlessPausedAndAnExposePaintsTheStoredPicture) {
    Draw(TwoHalves(kRed, kBlue));
    QImage shown = Shown();
    // Drawn inside the border, upright, one to one at this size.
    EXPECT_EQ(shown.pixel(1, 1), kRed);
    EXPECT_EQ(shown.pixel(180, 240), kBlue);

    tile->SetPause(true);
    Draw(TwoHalves(kGreen, kGreen));
    shown = Shown();
    EXPECT_EQ(shown.pixel(1, 1), kRed);  // paused: the frame was dropped, the picture kept
    tile->SetPause(false);
    Draw(TwoHalves(kGreen, kGreen));
    EXPECT_EQ(Shown().pixel(100, 100), kGreen);

    // A failed decode keeps the picture.
    Bytes broken = TwoHalves(kRed, kRed);
    broken.pop_back();
    Draw(broken);
    EXPECT_EQ(Shown().pixel(100, 100), kGreen);
}

TEST_F(GateWnd, InvertShowsTheNextFrameUpsideDownAndCopiesStayTopFirst) {
    Draw(TwoHalves(kRed, kBlue));
    const Bytes first = Copy();
    const Bytes second = Copy();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[2], 255);  // top-left pixel red (blue-green-red order)
    tile->SetInvert(true);
    EXPECT_TRUE(tile->GetInvert());
    Draw(TwoHalves(kRed, kBlue));
    EXPECT_EQ(Shown().pixel(1, 1), kBlue);
    EXPECT_EQ(Copy()[0], 255);  // now the top-left pixel is blue
    // Connecting again clears invert and pause.
    tile->SetPause(true);
    tile->CHConnect(3);
    EXPECT_FALSE(tile->GetInvert());
    EXPECT_FALSE(tile->GetPause());
}

TEST_F(GateWnd, ClicksSelectAndTellTheParent) {
    EXPECT_EQ(tile->BorderColor(), 0u);
    EXPECT_EQ(Shown().pixel(0, 0), qRgb(0, 0, 0));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(50, 50));
    QApplication::processEvents();
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0].tile, reinterpret_cast<platform::WPARAM>(tile));
    EXPECT_EQ(host.clicks[0].code, 0);
    EXPECT_EQ(tile->FrameState(), CKVXGateWnd::kFrameSelected);
    EXPECT_EQ(Shown().pixel(0, 0), qRgb(255, 255, 0));  // 0xFFFF: yellow
    tile->DeselectChannel();
    EXPECT_EQ(Shown().pixel(0, 0), qRgb(0, 0, 0));

    // A release without a press on the tile is no click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile, &release);
    QApplication::processEvents();
    EXPECT_EQ(host.clicks.size(), 1u);

    tile->OnContextMenu();
    QApplication::processEvents();
    ASSERT_EQ(host.clicks.size(), 2u);
    EXPECT_EQ(host.clicks[1].code, 1);
    EXPECT_EQ(tile->FrameState(), CKVXGateWnd::kFrameSelected);

    // A tile without a parent clicks into nothing, safely.
    CKVXGateWnd orphan;
    orphan.Create(0, 0, 362, 245, 0);
    orphan.LButtonUP();
    orphan.OnContextMenu();
    QApplication::processEvents();
    EXPECT_EQ(host.clicks.size(), 2u);
    EXPECT_EQ(orphan.FrameState(), CKVXGateWnd::kFrameSelected);
}

TEST_F(GateWnd, SnapshotOfChannel3IsUprightNamedInLocalTimeInTheImageFolder) {
    // An empty setting: the program folder's Image folder.
    EXPECT_EQ(QDir(tile->JpegFolder()), QDir(dir.filePath("Image")));
    Draw(TwoHalves(kRed, kBlue));
    tile->SetInvert(true);  // invert applies to later frames only
    // A zone far from UTC, so a name in UTC would show.
    const char* zone = std::getenv("TZ");
    const std::string oldZone = zone != nullptr ? zone : "";
    ::setenv("TZ", "XST-9", 1);
    ::tzset();
    const QString before = LocalStamp();
    const QString path = tile->SaveJpeg();
    const QString after = LocalStamp();
    if (zone != nullptr) {
        ::setenv("TZ", oldZone.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    ASSERT_FALSE(path.isEmpty());
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.startsWith("CH03 CH x ")) << name.toStdString();
    const QString stamp = name.mid(10, 19);
    EXPECT_TRUE(stamp == before || stamp == after) << name.toStdString();
    EXPECT_EQ(QFileInfo(path).dir(), QDir(dir.filePath("Image")));

    QImage jpeg(path);
    ASSERT_EQ(jpeg.size(), QSize(360, 243));
    // Below the caption line the top half is red and the bottom blue.
    const QRgb top = jpeg.pixel(180, 80);
    const QRgb bottom = jpeg.pixel(180, 200);
    EXPECT_GT(qRed(top), 200);
    EXPECT_LT(qBlue(top), 60);
    EXPECT_GT(qBlue(bottom), 200);
    EXPECT_LT(qRed(bottom), 60);
    // A second snapshot in the same second takes the next free name.
    const QString again = tile->SaveJpeg();
    EXPECT_NE(again, path);
}

TEST_F(GateWnd, TheFrameBufferComesWithTheFirstFrameAndGoesBackWithReleasePicture) {
    const int handles = decompress601_handles();
    EXPECT_FALSE(tile->Picture().HasBuffer());
    Bytes untouched(CGatePicture::kPictureBytes, 0x42);
    tile->CopyFrameImage(untouched.data());
    EXPECT_EQ(untouched, Bytes(CGatePicture::kPictureBytes, 0x42));
    EXPECT_TRUE(tile->SaveJpeg().isEmpty());
    // A paused tile drops the frame and takes nothing.
    tile->SetPause(true);
    Draw(TwoHalves(kRed, kBlue));
    EXPECT_FALSE(tile->Picture().HasBuffer());
    tile->SetPause(false);

    Draw(TwoHalves(kRed, kBlue));
    EXPECT_TRUE(tile->Picture().HasBuffer());
    EXPECT_EQ(Shown().pixel(1, 1), kRed);

    tile->ReleasePicture();
    EXPECT_FALSE(tile->Picture().HasBuffer());
    EXPECT_EQ(decompress601_handles(), handles);
    EXPECT_EQ(Shown().pixel(100, 100), qRgb(0, 0, 0));  // no old picture

    // The next frame takes a buffer and a decoder again.
    Draw(TwoHalves(kGreen, kGreen));
    EXPECT_TRUE(tile->Picture().HasBuffer());
    EXPECT_EQ(decompress601_handles(), handles + 1);
    EXPECT_EQ(Shown().pixel(100, 100), kGreen);
    tile->CopyFrameImage(untouched.data());
    EXPECT_NE(untouched, Bytes(CGatePicture::kPictureBytes, 0x42));
}

TEST_F(GateWnd, AfterCloseNothingIsDecodedCopiedOrSaved) {
    const int handles = decompress601_handles();
    Draw(TwoHalves(kRed, kBlue));
    EXPECT_EQ(decompress601_handles(), handles + 1);
    tile->CHClose();
    EXPECT_EQ(decompress601_handles(), handles);
    Draw(TwoHalves(kGreen, kGreen));
    EXPECT_EQ(decompress601_handles(), handles);
    Bytes untouched(CGatePicture::kPictureBytes, 0x42);
    tile->CopyFrameImage(untouched.data());
    EXPECT_EQ(untouched, Bytes(CGatePicture::kPictureBytes, 0x42));
    EXPECT_TRUE(tile->SaveJpeg().isEmpty());
    Shown();  // paints without a buffer
}

TEST(GateWndSettings, ASetJpegFolderIsUsedAsIs) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("settings.ini");
    {
        platform::Settings s(ini);
        s.SetJpegFolder(dir.filePath("shots"));
        s.Sync();
    }
    CKVXGateWnd tile(dir.path(), nullptr, ini);
    tile.Create(0, 0, 362, 245, 0);
    EXPECT_EQ(tile.JpegFolder(), dir.filePath("shots"));
}

}  // namespace
