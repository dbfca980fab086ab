// Recording through the tile-side recorder and its writer threads, driven by
// a test clock: file cuts, names, headers and indexes, resume, recovery of a
// file that was never closed, and the start/stop races.
#include "livewnd/record/CKVXRecorder.h"
#include "livewnd/record/CRecFileReader.h"
#include "livewnd/record/RecRecovery.h"
#include "rec_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

using namespace livewnd;
using rectest::Frame;

namespace {

// Drives a recorder with synthetic frames and a hand-moved clock, then judges the result by the
// files on disk, the notices in the sink and a separate checker. Time comes from one shared value
// that stamps the frames and serves as the recorder's clock, so file names, cuts and skipped
// seconds are predictable. Files are closed on writer threads: a test ends a recording, waits for
// the close, and only then reads a file. Notices need a further wait, since they arrive through
// the event loop. The recovery tests take a finished file, cut it back to what a crash would
// leave, and start or recover it again.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File names and notices carry local date and time, so the zone is fixed before the
        // recorder exists; the expected names are all in UTC.
        rectest::UseUtc();
        ASSERT_TRUE(dir.isValid());
        // The second argument comes back with each file notice, which is how a test can tell that
        // a notice belongs to this recorder.
        recorder = std::make_unique<CKVXRecorder>(&sink, 0x5A5A);
        recorder->SetClock([this] { return now.load(); });
        recorder->SetErrorSink([this](const QString& text) {
            // Errors can be raised on a writer thread while the test thread goes on, so both sides
            // take this mutex.
            std::lock_guard<std::mutex> lock(errorsMutex);
            errors.push_back(text);
        });
        CKVXRecorder::Source source;
        source.serverIndex = 7;
        source.channel = 3;
        source.serverName = QStringLiteral("Gate");
        source.cameraName = QStringLiteral("Front door");
        source.baseFolder = dir.path();
        recorder->SetSource(source);
    }

    // One second of video: a key frame, three P-frames and an audio frame.
    void RecordSecond() {
        // The five frames share one timestamp, taken before the clock moves, so frame time and
        // recorder clock agree on the second and on the slot.
        const auto t = static_cast<std::uint32_t>(now.load());
        const std::uint8_t flags[5] = {0x00, 0x01, 0x01, 0x01, 0x04};
        for (std::uint8_t f : flags) {
            // Size varies with the flag (60, 61 or 64) and the tag goes up with every frame, so
            // frames differ from one another even within a second.
            auto frame = rectest::PesFrame(60 + f, t, f, tag++);
            recorder->HandOff(frame.data(), frame.size(), 0);
        }
        // Advancing last means that after n calls the clock stands at the first second not yet
        // recorded; a later start there overlaps nothing.
        now += 1;
    }

    // Only right for the source set in SetUp and for 12 May 2006. Tests that change the channel or
    // the date build their paths themselves.
    QString PathAt(const char* slot) const {
        return dir.path() + QStringLiteral("/Gate CH03 06-05-12 %1 Live.kvx").arg(slot);
    }

    QTemporaryDir dir;
    rectest::NoticeSink sink;
    // Exactly the first second of a ten-minute slot, so 600 calls of RecordSecond fill one file.
    // Atomic because one test advances it from a second thread while the recorder reads it.
    std::atomic<std::time_t> now{rectest::Utc(2006, 5, 12, 14, 30, 0)};
    // Declared after the folder, the sink and the clock, so it is destroyed before them; its
    // destructor may still have a file to close and report.
    std::unique_ptr<CKVXRecorder> recorder;
    std::uint32_t tag = 0;
    std::mutex errorsMutex;
    std::vector<QString> errors;
};

// The 1500 seconds split into slots of 600, 600 and 300 seconds. At five frames a second that
// gives 3000, 3000 and 1500 index entries.
TEST_F(RecorderTest, TwentyFiveMinutesGiveThreeCheckedFiles) {
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    for (int s = 0; s < 25 * 60; ++s) {
        RecordSecond();
    }
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(3));
    // Writers of consecutive files close independently; order by name.
    std::vector<std::size_t> order = {0, 1, 2};
    // Sorts positions rather than the notices themselves, because files and tiles in the sink are
    // parallel lists and must be read with the same position. Names sort in time order here, as
    // only the slot part differs.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sink.files[a].recordPath < sink.files[b].recordPath;
    });

    const char* slotNames[3] = {"14-30", "14-40", "14-50"};
    const int expectEntries[3] = {3000, 3000, 1500};
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString path = PathAt(slotNames[i]);
        files << path;
        EXPECT_EQ(sink.files[order[static_cast<std::size_t>(i)]].recordPath, path);
        EXPECT_EQ(sink.files[order[static_cast<std::size_t>(i)]].startDate,
                  QStringLiteral("20060512"));
        // The notice gives the start of the slot without the dash: 14-30 in the name becomes 1430.
        EXPECT_EQ(sink.files[order[static_cast<std::size_t>(i)]].startTime,
                  QString::fromLatin1(slotNames[i]).remove(QChar('-')));
        EXPECT_EQ(sink.tiles[order[static_cast<std::size_t>(i)]], 0x5A5Au);
        CRecFileReader reader;
        ASSERT_TRUE(reader.Open(path)) << path.toStdString();
        EXPECT_EQ(reader.EntryCount(), expectEntries[i]);
        // The index runs from its offset to the end of the file at 12 bytes an entry, so 3000
        // entries take 36000 bytes with nothing after them.
        EXPECT_EQ(reader.FileLength() - reader.Header().indexOffset,
                  static_cast<std::uint64_t>(expectEntries[i]) * 12);
        EXPECT_EQ(reader.Header().serverIndex, 7);
        EXPECT_EQ(reader.Header().channel, 3);
        EXPECT_FALSE(QFile::exists(SideFilePath(path)));
    }
    // Also catches leftovers that the checks by name would miss, such as a side file under another
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    QString out;
    EXPECT_EQ(rectest::RunChecker(files, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"entries\": 3000"))) << out.toStdString();
    // A full slot marks each of its 600 seconds once, however many frames a second holds.
    EXPECT_TRUE(out.contains(QStringLiteral("\"seconds_marked\": 600"))) << out.toStdString();
    std::printf("%s", out.toUtf8().constData());
}

// 23:35 and 00:35 both fall in a slot that starts at minute 30. A cut decided by the tens digit of
// the minutes alone would put both seconds into one file.
TEST_F(RecorderTest, CutsOnHourAndDateChangesWithTheSameTensDigit) {
    now = rectest::Utc(2006, 5, 12, 23, 35, 0);
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();
    now = rectest::Utc(2006, 5, 13, 0, 35, 0);  // next hour and day, same tens digit
    RecordSecond();
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(2));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Gate CH03 06-05-12 23-30 Live.kvx")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Gate CH03 06-05-13 00-30 Live.kvx")));
    // The two writers close on their own threads, in either order.
    QStringList dates{sink.files[0].startDate, sink.files[1].startDate};
    dates.sort();
    EXPECT_EQ(dates, (QStringList{QStringLiteral("20060512"), QStringLiteral("20060513")}));
}

TEST_F(RecorderTest, NothingBeforeTheFirstKeyFrameAndEmptyRecordingsLeaveNoFile) {
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    // The frames here carry time 0, yet the file below is named 14-30: the slot comes from the
    // recorder's clock, not from the frame.
    auto p = Frame(50, 0, 0x01);
    recorder->HandOff(p.data(), p.size(), 0);
    recorder->RecordEnd();
    recorder->WaitClosed();
    // WaitFor cannot be used to show that nothing arrives, so pending events are delivered once
    // before the sink is checked for being empty.
    QCoreApplication::processEvents();  // a closed writer has posted its notice already
    EXPECT_TRUE(sink.files.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    now += 1;
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    // Dropped, as no frame has started the file yet. The same P-frame is accepted below, after the
    // audio frame, which makes two entries out of three frames.
    recorder->HandOff(p.data(), p.size(), 0);
    auto audio = Frame(50, 0, 0x04);
    recorder->HandOff(audio.data(), audio.size(), 0);
    recorder->HandOff(p.data(), p.size(), 0);
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(1));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(PathAt("14-30")));
    ASSERT_EQ(reader.EntryCount(), 2);  // the audio frame starts the file
    RecIndexEntry e;
    ASSERT_EQ(reader.ReadEntry(1, &e), CRecFileReader::Result::Ok);
    // The audio frame counts as distance 0, so the P-frame behind it is 1.
    EXPECT_EQ(e.sinceKey, 1);
}

// The ten entries show that the refused second start neither opened another file nor lost or
// doubled a frame: two seconds of five frames each.
TEST_F(RecorderTest, SecondStartIsIgnoredAndNoVideoStartsNothing) {
    EXPECT_EQ(recorder->RecordStart(false), CKVXRecorder::StartResult::NoVideo);
    EXPECT_FALSE(recorder->IsRecording());
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();
    EXPECT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::AlreadyRecording);
    RecordSecond();
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(1));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(PathAt("14-30")));
    EXPECT_EQ(reader.EntryCount(), 10);
}

TEST_F(RecorderTest, VirtualChannelFilterKeepsLowRatesKeysAndNewJpegTimes) {
    CKVXRecorder::Source source;
    source.channel = 9;
    source.virtualChannel = true;
    source.serverName = QStringLiteral("Gate");
    source.baseFolder = dir.path();
    recorder->SetSource(source);
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    // The rate code is the low five bits of the format: 0x5E gives 30 and 0x46 gives 6. The first
    // row must stay a key frame, since the kept P-frame needs a file that has already begun.
    struct Case {
        std::uint8_t flags;
        std::uint8_t format;  // frame-rate code in bits 0-4
        std::uint8_t codec;
        std::uint32_t time;
        bool kept;
    } cases[] = {
        {0x00, 0x5E, 0, 500, true},   // key frame at a high rate
        {0x01, 0x5E, 0, 500, false},  // P-frame at rate code 30
        {0x01, 0x46, 0, 500, true},   // P-frame at rate code 6
        {0x00, 0x46, 2, 777, false},  // JPEG with the time last shown
        {0x00, 0x46, 2, 778, true},   // JPEG with a new time
    };
    for (const Case& c : cases) {
        auto frame = Frame(30, c.time, c.flags, c.format, c.codec);
        // The last argument is the time of the picture last shown. A JPEG frame with that same
        // time, 777, is refused and one with 778 is taken; the return value tells which.
        EXPECT_EQ(recorder->HandOff(frame.data(), frame.size(), 777), c.kept)
            << int(c.flags) << " " << int(c.format) << " " << int(c.codec);
    }
    recorder->RecordEnd();
    recorder->WaitClosed();
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(dir.path() + QStringLiteral("/Gate CH09 06-05-12 14-30 Live.kvx")));
    EXPECT_EQ(reader.EntryCount(), 3);
}

// The first run stores seconds 0 to 9. The second covers 8 to 19, of which 8 and 9 are skipped, so
// ten new seconds add 50 entries to the old 50.
TEST_F(RecorderTest, ResumeKeepsOldEntriesAndEveryNewFrameOfNewSeconds) {
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    for (int s = 0; s < 10; ++s) {
        RecordSecond();
    }
    recorder->RecordEnd();
    recorder->WaitClosed();
    const QByteArray before = rectest::ReadAll(PathAt("14-30"));
    // Header bytes 100 to 103 hold where the index starts, which is also where the frames end.
    const std::uint32_t oldIndex = rectest::U32(before, 100);

    now = rectest::Utc(2006, 5, 12, 14, 30, 8);  // seconds 8 and 9 are in the file already
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    for (int s = 0; s < 12; ++s) {
        RecordSecond();
    }
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(2));

    const QByteArray after = rectest::ReadAll(PathAt("14-30"));
    // Compares the old frames only. The header is left out because a continued file gets a new
    // index offset and more marked seconds.
    EXPECT_EQ(after.left(static_cast<qsizetype>(oldIndex)).mid(104),
              before.left(static_cast<qsizetype>(oldIndex)).mid(104));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(PathAt("14-30")));
    EXPECT_EQ(reader.EntryCount(), 50 + 10 * 5);
    RecIndexEntry first;
    ASSERT_EQ(reader.ReadEntry(50, &first), CRecFileReader::Result::Ok);
    // New frames are written over the old index, so the first of them starts exactly where that
    // index did. The index is then written again behind them.
    EXPECT_EQ(first.offset, oldIndex);
    QString out;
    EXPECT_EQ(rectest::RunChecker({PathAt("14-30")}, &out), 0) << out.toStdString();
}

TEST_F(RecorderTest, FileLeftOpenByACrashIsRecoveredAndContinued) {
    // What a killed writer leaves: header with index offset 0, whole frames,
    // a torn last frame, and a side file one entry short of the frames.
    const QString path = PathAt("14-30");
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::uint32_t i = 0; i < 6; ++i) {
        frames.push_back(rectest::PesFrame(30 + i, static_cast<std::uint32_t>(now.load()) + i,
                                           i % 3 == 0 ? 0 : 1, i));
    }
    rectest::WriteKvx(path, frames);
    QByteArray file = rectest::ReadAll(path);
    const std::uint32_t frameEnd = rectest::U32(file, 100);
    // Cut from the finished index before the truncation below removes it. Five whole entries and 7
    // bytes of the sixth make 67 of 72 bytes, so the sixth frame has to be found in the recording
    // itself.
    QByteArray side = file.mid(frameEnd, 5 * 12 + 7);
    file.truncate(frameEnd);
    file.replace(100, 4, QByteArray(4, '\0'));
    file.append(QByteArray(25, 'x'));  // the start of a frame that never finished
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        QFile s(SideFilePath(path));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(side);
    }
    // Stays in the slot but moves past seconds 0 to 5, which the file already holds; a frame in
    // one of those would be skipped.
    now += 20;
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_TRUE(sink.WaitFor(1));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    // All six whole frames survive, the one without a complete side entry included, and the 25
    // torn bytes are gone before the five new frames follow.
    EXPECT_EQ(reader.EntryCount(), 6 + 5);
    EXPECT_EQ(reader.Header().indexOffset + 11u * 12u, reader.FileLength());
    QString out;
    EXPECT_EQ(rectest::RunChecker({path}, &out), 0) << out.toStdString();
}

TEST(Recovery, RebuildsTheIndexAndSetsBadFilesAsideInsteadOfDeleting) {
    rectest::UseUtc();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.kvx");
    const auto t = static_cast<std::uint32_t>(rectest::Utc(2006, 5, 12, 14, 30, 0));
    // The jump from 102 to 502 seconds is deliberate: a gap is accepted as long as the time stays
    // inside the 600 seconds of the slot.
    std::vector<std::vector<std::uint8_t>> frames = {
        rectest::PesFrame(10, t + 100, 0), rectest::PesFrame(20, t + 101, 1),
        rectest::PesFrame(30, t + 102, 1), rectest::PesFrame(40, t + 502, 0)};
    rectest::WriteKvx(path, frames);
    QByteArray file = rectest::ReadAll(path);
    const std::uint32_t frameEnd = rectest::U32(file, 100);
    file.truncate(frameEnd);
    file.replace(100, 4, QByteArray(4, '\0'));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    RecoveryResult r = RecoverRecording(path);  // no side file at all
    EXPECT_EQ(r.outcome, RecoveryResult::Outcome::Recovered);
    EXPECT_EQ(r.frames, 4);
    QString out;
    EXPECT_EQ(rectest::RunChecker({path}, &out), 0) << out.toStdString();

    const QString bad = dir.path() + QStringLiteral("/b.kvx");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the 104-byte header, so it is the content that makes it unusable, not its
        // length. The bytes must turn up unchanged under the new name.
        f.write(QByteArray(300, 'z'));
    }
    r = RecoverRecording(bad);
    EXPECT_EQ(r.outcome, RecoveryResult::Outcome::SetAside);
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_EQ(rectest::ReadAll(r.asidePath), QByteArray(300, 'z'));
}

// Without a side file to vouch for them, only frames that look like recorded
// ones are kept: a PES header and a time in the slot of the file's frames.
TEST(Recovery, RebuiltFramesMustLookLikeRecordedOnes) {
    rectest::UseUtc();
    QTemporaryDir dir;
    const auto t = static_cast<std::uint32_t>(rectest::Utc(2006, 5, 12, 14, 30, 0));
    const std::vector<std::vector<std::uint8_t>> good = {rectest::PesFrame(10, t + 1, 0),
                                                         rectest::PesFrame(20, t + 2, 1),
                                                         rectest::PesFrame(30, t + 3, 0x04)};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tail;
        int kept;
    };
    // The times test both sides of the slot's end: second 599 is the last that belongs to it, 600
    // already opens the next. Each tail follows three good frames, so kept is 4 or 3.
    const Case cases[] = {
        {"a recorded frame", rectest::PesFrame(40, t + 599, 1), 4},
        {"no PES header", Frame(40, t + 4, 1), 3},
        {"the next slot", rectest::PesFrame(40, t + 600, 1), 3},
        {"a time of 1970", rectest::PesFrame(40, 104, 1), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + QStringLiteral("/a.kvx");
        auto frames = good;
        frames.push_back(c.tail);
        rectest::WriteKvx(path, frames);
        QByteArray file = rectest::ReadAll(path);
        file.truncate(static_cast<qsizetype>(rectest::U32(file, 100)));
        file.replace(100, 4, QByteArray(4, '\0'));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        const RecoveryResult r = RecoverRecording(path);
        EXPECT_EQ(r.outcome, RecoveryResult::Outcome::Recovered);
        EXPECT_EQ(r.frames, c.kept);
        CRecFileReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.EntryCount(), c.kept);
        // The index must begin right behind the kept frames. A rejected tail is thus cut out of
        // the file, not merely left out of the index.
        std::uint64_t frameBytes = 0;
        for (int i = 0; i < c.kept; ++i) {
            frameBytes += frames[static_cast<std::size_t>(i)].size();
        }
        EXPECT_EQ(reader.Header().indexOffset, 104 + frameBytes);
    }
}

// The close appends the index, writes the header, then deletes the side
// file. Whichever step a crash cuts it after, the next start of the slot
// finds the file as a finished close leaves it: same frames, same index, no
// frame made of index bytes.
TEST_F(RecorderTest, CrashWhileClosingLeavesTheClosedFileForTheNextStart) {
    enum class Crash { IndexAppended, HeaderWritten, SideFileDeleted };
    struct Case {
        const char* what;
        const char* slot;
        bool resumed;  // the crashed close was that of a continued file
        Crash crash;
    };
    // Rows run in slot order, because slotStart moves on by 600 seconds a row; a new row must name
    // the next slot. Separate slots keep one case's file from being continued by another.
    const Case cases[] = {
        {"index appended", "14-30", false, Crash::IndexAppended},
        {"index appended to a continued file", "14-40", true, Crash::IndexAppended},
        {"header written", "14-50", false, Crash::HeaderWritten},
        {"header written to a continued file", "15-00", true, Crash::HeaderWritten},
        {"side file deleted", "15-10", false, Crash::SideFileDeleted},
    };
    std::time_t slotStart = rectest::Utc(2006, 5, 12, 14, 30, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = PathAt(c.slot);
        const std::time_t thisSlot = slotStart;
        slotStart += 600;
        now = thisSlot;
        // The header as the close found it: as written when the file was
        // opened, or as the close before a continuation left it.
        QByteArray headerBefore;
        // Five seconds are recorded and closed first. The clock then stands at second 5, so the
        // recording below continues the file with seconds it does not hold yet, for 50 entries in
        // all.
        if (c.resumed) {
            ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
            for (int s = 0; s < 5; ++s) {
                RecordSecond();
            }
            recorder->RecordEnd();
            recorder->WaitClosed();
            // The index offset in this older header points to the end of the first 25 frames. Once
            // the file is continued, frames lie there instead of an index.
            headerBefore = rectest::ReadAll(path).left(104);
        }
        ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
        for (int s = 0; s < 5; ++s) {
            RecordSecond();
        }
        recorder->RecordEnd();
        recorder->WaitClosed();
        const QByteArray closed = rectest::ReadAll(path);
        const auto indexOffset = static_cast<qsizetype>(rectest::U32(closed, 100));
        ASSERT_GE((closed.size() - indexOffset) / 12, 25);
        if (!c.resumed) {
            headerBefore = closed.left(104);
            // The marks take 75 bytes, eight seconds to a byte for the 600 of a slot. Clearing
            // them and the index offset turns the closed header back into that of a newly opened
            // file.
            headerBefore.replace(24, 75, QByteArray(75, '\0'));  // no second marked yet
            headerBefore.replace(100, 4, QByteArray(4, '\0'));
        }

        QByteArray left = closed;
        // The file then has all frames and the index, but a header that knows nothing of them. For
        // the other two crash points the header is already the final one.
        if (c.crash == Crash::IndexAppended) {
            left.replace(0, 104, headerBefore);
        }
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(left);
            if (c.crash != Crash::SideFileDeleted) {
                QFile side(SideFilePath(path));
                ASSERT_TRUE(side.open(QIODevice::WriteOnly));
                // The complete index goes into the side file, as all frames had been written
                // before the close began.
                side.write(closed.mid(indexOffset));
            }
        }

        // Lands at second 35, or 40 for a continued file, so the start below picks the same slot
        // and the same file.
        now += 30;
        // No frame is handed over between start and stop, so whatever changes in the file comes
        // from opening, recovering and closing it.
        ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
        recorder->RecordEnd();
        recorder->WaitClosed();
        EXPECT_FALSE(QFile::exists(SideFilePath(path)));
        EXPECT_TRUE(rectest::ReadAll(path) == closed) << "file of " << rectest::ReadAll(path).size()
                                                      << " bytes, closed one " << closed.size();
        CRecFileReader reader;
        ASSERT_TRUE(reader.Open(path));
        for (int i = 0; i < reader.EntryCount(); ++i) {
            RecIndexEntry e;
            std::vector<std::uint8_t> frame;
            ASSERT_EQ(reader.ReadEntry(i, &e), CRecFileReader::Result::Ok) << i;
            ASSERT_EQ(reader.ReadFrame(e, &frame), CRecFileReader::Result::Ok) << i;
            // Frame bytes 4 to 7 are the time, lowest byte first. Index bytes mistaken for a frame
            // would hardly give a time in this slot.
            const std::uint32_t time = frame[4] | (frame[5] << 8) | (frame[6] << 16) |
                                       (static_cast<std::uint32_t>(frame[7]) << 24);
            EXPECT_EQ(SlotKey(time), SlotKey(thisSlot)) << "entry " << i << " at " << time;
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), static_cast<int>(std::size(cases)));
}

// A file continued in its slot skips the seconds it holds already. When the
// key frame was in such a second, the P-frames behind it are not written: the
// continued part starts at the next key frame.
TEST_F(RecorderTest, ResumeAfterASkippedKeyFrameWaitsForTheNextKeyFrame) {
    // Five video frames a second with a key frame every three seconds, and an
    // audio frame at the end of each second.
    auto recordSeconds = [this](int from, int to) {
        for (int s = from; s < to; ++s) {
            const auto t = static_cast<std::uint32_t>(rectest::Utc(2006, 5, 12, 14, 30, s));
            now = static_cast<std::time_t>(t);
            for (int f = 0; f < 6; ++f) {
                const std::uint8_t flags = f == 5 ? 0x04 : (s % 3 == 0 && f == 0 ? 0x00 : 0x01);
                auto frame = rectest::PesFrame(60, t, flags, tag++);
                recorder->HandOff(frame.data(), frame.size(), 0);
            }
        }
    };
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    recordSeconds(0, 4);  // second 3 holds a key frame
    recorder->RecordEnd();
    recorder->WaitClosed();
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    recordSeconds(3, 10);  // second 3 again, then 4 and 5 depend on its key frame
    recorder->RecordEnd();
    recorder->WaitClosed();

    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(PathAt("14-30")));
    const int old = 4 * 6;
    // Of seconds 3 to 9 only 6 to 9 are added. The audio frames of seconds 4 and 5 are missing
    // too: unlike in a new file, audio does not start the continued part.
    ASSERT_EQ(reader.EntryCount(), old + 4 * 6);  // seconds 6 to 9
    bool keySeen = false;
    for (int i = old; i < reader.EntryCount(); ++i) {
        RecIndexEntry e;
        ASSERT_EQ(reader.ReadEntry(i, &e), CRecFileReader::Result::Ok);
        if (i == old) {
            EXPECT_EQ(e.flags, 0x00) << "the continued part starts with a key frame";
        }
        // A bit in 0x0C marks a frame that is not video, such as audio at 0x04; among video
        // frames, zero in the low two bits means a key frame.
        const bool video = (e.flags & 0x0C) == 0;
        if (video && (e.flags & 0x03) == 0) {
            keySeen = true;
        }
        EXPECT_TRUE(!video || keySeen) << "P-frame before a key frame at entry " << i;
        // Audio frames have zero in the low two bits as well, so their distance is 0 just like
        // that of a key frame.
        EXPECT_EQ(e.sinceKey == 0, (e.flags & 0x03) == 0) << i;
    }
    QString out;
    EXPECT_EQ(rectest::RunChecker({PathAt("14-30")}, &out), 0) << out.toStdString();
}

TEST_F(RecorderTest, StopDuringCutsAlwaysEndsRecordingAndClosesEveryFile) {
    for (int round = 0; round < 20; ++round) {
        ASSERT_NE(recorder->RecordStart(true), CKVXRecorder::StartResult::Failed);
        std::atomic<bool> stop{false};
        // While it runs, only this thread calls RecordSecond and so changes the tag; the join
        // comes before the next round starts another.
        std::thread pump([&] {
            while (!stop) {
                // With the second that RecordSecond adds, each pass moves 300 seconds, so every
                // other pass crosses into a new slot and forces a cut.
                now += 299;  // a new slot every other second of test time
                RecordSecond();
            }
        });
        // Waits 2 to 6 milliseconds depending on the round, so that the stop meets the cuts at
        // different points.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 5));
        recorder->RecordEnd();
        EXPECT_FALSE(recorder->IsRecording());
        stop = true;
        pump.join();
        // The thread may have handed over more frames after the stop. None of them, not even one
        // that falls on a cut, may switch recording on again.
        EXPECT_FALSE(recorder->IsRecording());
    }
    recorder->WaitClosed();
    const QStringList names = QDir(dir.path()).entryList(QDir::Files);
    QStringList files;
    for (const QString& n : names) {
        EXPECT_TRUE(n.endsWith(QStringLiteral(".kvx"))) << n.toStdString();
        files << dir.path() + QChar('/') + n;
    }
    ASSERT_FALSE(files.isEmpty());
    QString out;
    EXPECT_EQ(rectest::RunChecker(files, &out), 0) << out.toStdString();
    // A round that starts in the slot where the last one stopped continues
    // that file, which is then reported again: every file at least once.
    QDeadlineTimer deadline(5000);
    QSet<QString> reported;
    while (!deadline.hasExpired() && reported.size() < files.size()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const auto& t : sink.files) {
            reported.insert(t.recordPath);
        }
    }
    // Equal sets check both directions: each file on disk was reported, and no notice names a file
    // that is not there.
    EXPECT_EQ(reported, QSet<QString>(files.begin(), files.end()));
}

TEST_F(RecorderTest, ClosingTheRecorderClosesItsFileAndReportsIt) {
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();
    // No RecordEnd before this: the destructor alone has to finish the file, remove the side file
    // and send the notice.
    recorder.reset();
    ASSERT_TRUE(sink.WaitFor(1));
    EXPECT_FALSE(QFile::exists(SideFilePath(PathAt("14-30"))));
    CRecFileReader reader;
    ASSERT_TRUE(reader.Open(PathAt("14-30")));
    EXPECT_EQ(reader.EntryCount(), 5);
}

TEST_F(RecorderTest, LongCameraNameKeepsSixteenBytesAndFileErrorsAreReported) {
    CKVXRecorder::Source source;
    source.channel = 2;
    source.serverName = QStringLiteral("Gate");
    source.cameraName = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    source.baseFolder = dir.path();
    recorder->SetSource(source);
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();
    recorder->RecordEnd();
    recorder->WaitClosed();
    const QByteArray file =
        rectest::ReadAll(dir.path() + QStringLiteral("/Gate CH02 06-05-12 14-30 Live.kvx"));
    ASSERT_GE(file.size(), 104);
    // The name field starts at byte 8 and holds 16 bytes, so Q to T of the 20 letters are dropped
    // and do not run into the marks at byte 24.
    EXPECT_EQ(file.mid(8, 16), QByteArray("ABCDEFGHIJKLMNOP"));

    // A recording folder that cannot exist: a regular file stands in its way.
    QFile blocker(dir.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    source.baseFolder = blocker.fileName() + QStringLiteral("/sub");
    recorder->SetSource(source);
    // The start succeeds even with an unusable folder. The failure shows up later, through the
    // error sink and in the recording ending by itself.
    ASSERT_EQ(recorder->RecordStart(true), CKVXRecorder::StartResult::Started);
    RecordSecond();  // the writer with a bad file closes itself on the first frame
    // Once the folder is usable again, a new start records again, without
    // a stop first.
    source.baseFolder = dir.path();
    recorder->SetSource(source);
    // Moves to the next slot, so the file of the new start is named 14-40 and cannot be confused
    // with the 14-30 file written above.
    now += 600;
    CKVXRecorder::StartResult again = CKVXRecorder::StartResult::AlreadyRecording;
    // Until the failed writer has closed on its own thread, a start still answers
    // AlreadyRecording. The loop asks again every 10 milliseconds, for about 30 seconds at most,
    // and stops at any other answer.
    for (int i = 0; i < 3000 && again == CKVXRecorder::StartResult::AlreadyRecording; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        again = recorder->RecordStart(true);
    }
    ASSERT_EQ(again, CKVXRecorder::StartResult::Started);
    RecordSecond();
    recorder->RecordEnd();
    recorder->WaitClosed();
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Gate CH02 06-05-12 14-40 Live.kvx")));
    std::lock_guard<std::mutex> lock(errorsMutex);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.front().contains(QStringLiteral("blocked/sub")))
        << errors.front().toStdString();
}

}  // namespace
