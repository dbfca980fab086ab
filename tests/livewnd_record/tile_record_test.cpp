// A live tile against devsim: recording started and stopped by its commands,
// a snapshot and a picture copy while it shows video, a recording that is
// still running when the tile goes away, and JPEG pictures in both shapes a
// device may send them.
#include "jpeg_support.h"
#include "livewnd/devsim_process.h"
#include "livewnd/pipeline/CJpegDecoder.h"
#include "livewnd/record/CRecFileReader.h"
#include "livewnd/record/RecFile.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/periodic_timer.h"
#include "platform/settings.h"
#include "rec_fixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class HostWindow : public QWidget {
public:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e); n != nullptr) {
            if (n->Message() == livewnd::WM_LIVE_RECORD_FILE) {
                auto texts = n->TakeValue<livewnd::RecordFileTexts>();
                files.push_back(texts ? texts->value.recordPath : QString());
            }
            return true;
        }
        return QWidget::event(e);
    }
    std::vector<QString> files;
};

QStringList FilesIn(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        out << folder + QChar('/') + name;
    }
    return out;
}

TEST(TileRecording, CommandsRecordSnapshotsAndCopiesOfALiveTile) {
    QTemporaryDir dir;
    HostWindow host;
    host.resize(400, 300);
    // The settings file goes in at construction: the tile reads its settings,
    // and writes down the folders it makes, while it is built.
    const QString ini = dir.filePath("kestrin.ini");
    auto tile = std::make_unique<CKVXLiveWnd>(dir.path() + "/", &host, ini);
    EXPECT_EQ(platform::Settings(ini).JpegFolder(), dir.path() + "/Image");
    EXPECT_EQ(platform::Settings(ini).RecordFolder(), dir.path() + "/Record");
    tile->CHPlaceIndex(0);
    streamtest::DevsimProcess devsim;
    ASSERT_TRUE(devsim.Start({}));
    tile->CHInfo(0, 1, 7, "Gate", devsim.BasePort(), 1, "Front", false, QString(), 0, 0x8002);
    ASSERT_TRUE(tile->InitView(0, 0, 352, 240, 352, 240));
    tile->SetShowRect(10, 10, 352, 240, 0);
    host.show();
    tile->show();
    platform::PeriodicTimer timer;
    livewnd::CLivePump pump(timer);
    pump.Add(&tile->Pipeline());
    ASSERT_TRUE(pump.Start());
    ASSERT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 1));
    streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() > 3; });
    ASSERT_GT(tile->Pipeline().PicturesShown(), 3);

    tile->SetCHCmd(6, false, 0);
    EXPECT_EQ(tile->m_bRecordOn, 1);
    EXPECT_EQ(tile->m_nFrameState, CKVXLiveWnd::kFrameRecording);
    tile->SetCHCmd(6, false, 0);  // a second start changes nothing
    // Forty pictures go by while it records, however long they take: a key
    // frame (one in 25) starts the file, and more than ten follow it.
    const int recorded = tile->Pipeline().PicturesShown();
    streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() >= recorded + 40; });

    tile->SaveJpeg();
    tile->SaveJpeg();
    const QStringList snaps = FilesIn(tile->JpegFolder());
    ASSERT_EQ(snaps.size(), 2);
    EXPECT_TRUE(QFileInfo(snaps[0]).fileName().startsWith(QStringLiteral("CH01 Front ")));
    EXPECT_EQ(jpegtest::Identify(snaps[0]), QStringLiteral("352 240 75 sRGB"));
    std::vector<std::uint8_t> copy(352 * 240 * 3);
    EXPECT_EQ(tile->CopyFrameImage(copy.data(), copy.size()), 0);
    EXPECT_EQ(tile->CopyFrameImage(copy.data(), copy.size() - 1), -1);
    int copiedWidth = -1;
    int copiedHeight = -1;
    EXPECT_EQ(tile->CopyFrameImage(copy.data(), copy.size(), &copiedWidth, &copiedHeight), 0);
    EXPECT_EQ(copiedWidth, 352);
    EXPECT_EQ(copiedHeight, 240);
    EXPECT_EQ(tile->CopyFrameImage(copy.data(), copy.size() - 1, &copiedWidth, &copiedHeight), -1);
    EXPECT_EQ(copiedWidth, 0);
    EXPECT_EQ(copiedHeight, 0);

    tile->SetCHCmd(7, false, 0);
    EXPECT_EQ(tile->m_bRecordOn, 0);
    EXPECT_EQ(tile->m_nFrameState, CKVXLiveWnd::kFramePlain);
    streamtest::Spin(30000, [&] { return !host.files.empty(); });
    ASSERT_EQ(host.files.size(), 1u);
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(host.files[0])) << host.files[0].toStdString();
    EXPECT_GT(reader.EntryCount(), 10);
    EXPECT_EQ(reader.Header().serverIndex, 7);
    EXPECT_TRUE(QFileInfo(host.files[0]).fileName().startsWith(QStringLiteral("Gate CH01 ")));

    // Still recording when the tile goes: the file is closed and reported.
    streamtest::Spin(1100);  // the next start may land in the same file
    tile->SetCHCmd(6, false, 0);
    const int again = tile->Pipeline().PicturesShown();
    streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() >= again + 10; });
    pump.Remove(&tile->Pipeline());
    pump.Stop();
    tile.reset();
    streamtest::Spin(30000, [&] { return host.files.size() >= 2; });
    EXPECT_EQ(host.files.size(), 2u);
    const QStringList recordings = FilesIn(dir.path() + QStringLiteral("/Record"));
    QString out;
    EXPECT_EQ(rectest::RunChecker(recordings, &out), 0) << out.toStdString();
}

// A JPEG picture is read from frame offset 72 for the frame's payload length
// minus 72 bytes, so a device that follows that layout sends 40 bytes of
// filler behind it; other devices let the picture run to the frame's last
// byte. The tile reads to the frame's end, so both shapes show, go into the
// recording as they came, make a snapshot, and read back from the file.
TEST(TileRecording, JpegPicturesOfBothFrameShapesShowRecordAndReadBack) {
    for (const bool toEnd : {false, true}) {
        SCOPED_TRACE(toEnd ? "picture to the frame's end" : "picture, then filler");
        QTemporaryDir dir;
        HostWindow host;
        host.resize(400, 300);
        auto tile = std::make_unique<CKVXLiveWnd>(dir.path() + "/", &host, dir.filePath("k.ini"));
        tile->CHPlaceIndex(1);
        streamtest::DevsimProcess devsim;
        ASSERT_TRUE(devsim.Start(toEnd ? std::vector<std::string>{"--jpeg-to-end"}
                                       : std::vector<std::string>{}));
        tile->CHInfo(0, 2, 7, "Gate", devsim.BasePort(), 2, "Door", false, QString(), 0, 0x8002);
        ASSERT_TRUE(tile->InitView(0, 0, 352, 240, 352, 240));
        tile->SetShowRect(10, 10, 352, 240, 0);
        host.show();
        tile->show();
        platform::PeriodicTimer timer;
        livewnd::CLivePump pump(timer);
        pump.Add(&tile->Pipeline());
        ASSERT_TRUE(pump.Start());
        ASSERT_TRUE(tile->CHConnect("127.0.0.1", 1, true, true, 1));
        streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() > 3; });
        ASSERT_GT(tile->Pipeline().PicturesShown(), 3);
        EXPECT_EQ(tile->GetVideoMode(), 1);

        tile->SetCHCmd(6, false, 0);
        ASSERT_EQ(tile->m_bRecordOn, 1);
        const int shown = tile->Pipeline().PicturesShown();
        streamtest::Spin(30000, [&] { return tile->Pipeline().PicturesShown() > shown + 10; });
        tile->SaveJpeg();
        const QStringList snaps = FilesIn(tile->JpegFolder());
        ASSERT_EQ(snaps.size(), 1);
        EXPECT_EQ(jpegtest::Identify(snaps[0]), QStringLiteral("352 240 75 sRGB"));
        const jpegtest::Pixels snap = jpegtest::Decode(snaps[0]);
        ASSERT_EQ(snap.data.size(), 352u * 240u * 3u);
        EXPECT_NE(std::count(snap.data.begin(), snap.data.end(), snap.data[0]),
                  static_cast<long>(snap.data.size()))
            << "a snapshot of one colour";
        tile->SetCHCmd(7, false, 0);
        streamtest::Spin(30000, [&] { return !host.files.empty(); });
        pump.Remove(&tile->Pipeline());
        pump.Stop();
        tile->CHClose();
        ASSERT_EQ(host.files.size(), 1u);

        // Frame by frame from the file: the picture as the layout places it
        // is whole when the device followed it; what the tile reads (to the
        // frame's end) decodes in either shape.
        CRecFileReader reader;
        ASSERT_TRUE(reader.Open(host.files[0]));
        ASSERT_GT(reader.EntryCount(), 10);
        std::vector<std::uint8_t> picture(352 * 240 * 3);
        for (int i = 0; i < reader.EntryCount(); ++i) {
            SCOPED_TRACE(i);
            livewnd::RecIndexEntry entry;
            std::vector<std::uint8_t> frame;
            ASSERT_EQ(reader.ReadEntry(i, &entry), CRecFileReader::Result::Ok);
            ASSERT_EQ(reader.ReadFrame(entry, &frame), CRecFileReader::Result::Ok);
            const FrameHeader h = DecodeFrameHeader(frame.data());
            ASSERT_EQ(h.CodecNibble(), 2);
            ASSERT_GT(h.payloadLength, 72u);
            const auto layoutEnd = frame.begin() + static_cast<long>(h.payloadLength);
            EXPECT_EQ(std::vector<std::uint8_t>(frame.begin() + 72, frame.begin() + 74),
                      (std::vector<std::uint8_t>{0xFF, 0xD8}));
            const auto pictureEnd = toEnd ? frame.end() : layoutEnd;
            EXPECT_EQ(std::vector<std::uint8_t>(pictureEnd - 2, pictureEnd),
                      (std::vector<std::uint8_t>{0xFF, 0xD9}));
            if (!toEnd) {
                EXPECT_EQ(std::vector<std::uint8_t>(layoutEnd, frame.end()),
                          std::vector<std::uint8_t>(40, 0x00));
            }
            EXPECT_EQ(livewnd::CJpegDecoder::Decode(frame.data() + 72, frame.size() - 72,
                                                    picture.data(), 352, 240),
                      livewnd::CJpegDecoder::kOk);
        }
        // The independent reader follows the layout.
        QString out;
        EXPECT_EQ(rectest::RunChecker({host.files[0]}, &out), 0) << out.toStdString();
        const QJsonObject checked = QJsonDocument::fromJson(out.toUtf8()).object();
        EXPECT_EQ(checked.value("jpeg_frames").toInt(), reader.EntryCount());
        EXPECT_EQ(checked.value("jpeg_cut_by_layout").toInt(), toEnd ? reader.EntryCount() : 0);

        // And played again in the tile: the first picture shows.
        const int before = tile->Pipeline().PicturesShown();
        ASSERT_TRUE(tile->PlayFile(0, 2, -1, host.files[0], false));
        tile->PlayReady();
        EXPECT_EQ(tile->Pipeline().PicturesShown(), before + 1);
        EXPECT_EQ(tile->GetVideoMode(), 1);
        tile->CHClose();
    }
}

}  // namespace
