// Bakvoc's copying against devsim on loopback: the copy of each chosen
// channel lands in one whole file per ten-minute slot, every file is read
// back by an independent reader written from the byte layout and by the
// live window's file player, and a lost device or a failing disk leaves
// only whole files under final names.
#include "backup_frames.h"
#include "backup_rig.h"

#include "livewnd/record/CKVXFilePlayer.h"
#include "livewnd/record/RecFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <csignal>

namespace backuptest {
namespace {

using servoctest::LocalTime;
using servoctest::ServocHarness;
using servoctest::Spin;
using streamtest::DevsimProcess;

constexpr const char* kRecRange = "2024-03-01T09:05:00,2024-03-01T09:45:00";

class NoHost : public IFilePlaybackHost {
public:
    bool IsPaused() const override { return false; }
    void SetPause(bool) override {}
    int Resolution() const override { return 2; }
    void ChangeResolution(int) override {}
    void ClearPacing() override {}
    void ClearDecodable() override {}
    bool ShowStep() override { return false; }
};

// The independent reader: JSON line per file, exit 0 when all are sound.
bool IndependentReaderAccepts(const QStringList& files, QString* output) {
    QProcess p;
    const QString script =
        QString::fromUtf8(std::getenv("KX_SOURCE_DIR")) + "/tests/livewnd_record/kvx_check.py";
    p.start(QStringLiteral("python3"), QStringList{script} + files);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList FilesIn(const QString& folder, const QString& pattern) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name)) {
        out << folder + "/" + name;
    }
    return out;
}

class BakvocCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // One recorded picture a second: what the files must hold shows as
        // well as with more, at a fraction of the pictures to copy.
        ASSERT_TRUE(device.Start({"--channels", "4", "--account", "admin:s3cret:1", "--rec-range",
                                  kRecRange, "--rec-fps", "1"}));
        server.m_strIP = QStringLiteral("127.0.0.1");
        server.m_nPort = device.BasePort();
        server.m_nIndex = 7;
        server.m_strName = QStringLiteral("DVR 7");
        server.m_strLoginID = QStringLiteral("admin");
        server.m_strLoginPW = QStringLiteral("s3cret");
        server.m_byConnectMode = CONNECT_BACKUP;
        ASSERT_TRUE(server.ServerConnect(&harness, 1, 0));
        ASSERT_TRUE(harness.WaitFor(WM_SERVER_REC_RANGE));
        // Keep-alives as Bakmor's window sends them: without them the device
        // ends a session silent for 10 s, and with it the copy, which on a
        // loaded machine can take longer than that.
        QObject::connect(&keepAlive, &QTimer::timeout, [this] { server.SendLiveCheck(); });
        keepAlive.start(3000);
    }
    void TearDown() override { keepAlive.stop(); }

    // Asks for the range and starts a copier for each channel.
    void StartCopy(std::int64_t begin, std::int64_t end, std::vector<int> channels) {
        server.SetBackupTime(begin, end);
        ASSERT_TRUE(harness.WaitFor(WM_SERVER_BACKUP_REPLY));
        ASSERT_NE(harness.Last(WM_SERVER_BACKUP_REPLY)->lParam, 1);
        for (int ch : channels) {
            auto t = std::make_unique<CopierThread>(&sink);
            sink.copiers[ch] = t->copier;
            CBackupCopier::Source s;
            s.serverIndex = server.m_nIndex;
            s.channel = ch;
            s.serverName = server.m_strName;
            s.cameraName = QStringLiteral("Gate %1").arg(ch);
            s.address = server.m_strIP;
            s.port = server.m_nPort + ch;
            s.connection = server.m_byConnNo;
            s.folder = folder.path();
            s.begin = begin;
            s.end = end;
            t->Start(s);
            threads.push_back(std::move(t));
        }
    }

    bool AllIdle() const {
        for (const auto& t : threads) {
            if (t->copier->Busy() || t->copier->Pending() > 0) {
                return false;
            }
        }
        return true;
    }

    QTemporaryDir folder;
    DevsimProcess device;
    QTimer keepAlive;
    CInfoServer server;
    ServocHarness harness{&server};
    ReportSink sink;
    std::vector<std::unique_ptr<CopierThread>> threads;
};

TEST_F(BakvocCopy, TwentyMinutesOfTwoChannelsGiveThreeWholeFilesEach) {
    const std::int64_t begin = LocalTime(2024, 3, 1, 9, 8, 0);
    const std::int64_t end = LocalTime(2024, 3, 1, 9, 28, 0);
    StartCopy(begin, end, {1, 3});
    ASSERT_TRUE(harness.WaitFor(WM_SERVER_BACKUP_END, 1, 120000));
    EXPECT_EQ(harness.Last(WM_SERVER_BACKUP_END)->lParam, SERVER_END_DATA);
    EXPECT_GE(harness.Count(WM_BACKUP_PROGRESS), 1);
    for (const auto& n : harness.seen) {
        if (n.message == WM_BACKUP_PROGRESS) {
            EXPECT_EQ(n.wParam, 7u);
            EXPECT_GE(n.lParam, begin);
            EXPECT_LE(n.lParam, end);
        }
    }
    ASSERT_TRUE(Spin(30000, [&] { return AllIdle(); }));

    ASSERT_EQ(sink.files.size(), 6u);
    EXPECT_TRUE(sink.errors.empty());
    const QStringList slotNames = {"09-00", "09-10", "09-20"};
    for (int ch : {1, 3}) {
        QStringList names;
        for (const auto& f : sink.files) {
            if (f.channel == ch) {
                names << QFileInfo(f.recordPath).fileName();
                EXPECT_EQ(f.serverIndex, 7);
                EXPECT_EQ(f.startDate, QStringLiteral("20240301"));
                EXPECT_EQ(f.recordData, QStringLiteral("00"));
                EXPECT_EQ(f.isEvent, QStringLiteral("00000"));
                EXPECT_GT(f.frames, 0u);
            }
        }
        names.sort();
        ASSERT_EQ(names.size(), 3) << ch;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(names[i], QStringLiteral("DVR 7 CH%1 24-03-01 %2 Backup.kvx")
                                    .arg(ch, 2, 10, QChar('0'))
                                    .arg(slotNames[i]));
        }
    }
    const QStringList written = FilesIn(folder.path(), "*.kvx");
    EXPECT_EQ(written.size(), 6);
    EXPECT_TRUE(FilesIn(folder.path(), "*.part*").isEmpty());
    EXPECT_TRUE(FilesIn(folder.path(), "*.imsi").isEmpty());

    QString report;
    EXPECT_TRUE(IndependentReaderAccepts(written, &report)) << report.toStdString();
    // Recorded at one picture a second, so played back at that pace: the
    // pictures' time stamps lie a second (90,000 ticks) apart.
    const QStringList lines = report.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), written.size());
    for (const QString& line : lines) {
        const QJsonObject file = QJsonDocument::fromJson(line.toUtf8()).object();
        const QJsonDocument steps(file.value("video_pts_steps").toArray());
        EXPECT_EQ(steps.toJson(QJsonDocument::Compact).toStdString(), "[90000]")
            << line.toStdString();
    }
    for (const QString& path : written) {
        CFrameQueue queue;
        NoHost host;
        CKVXFilePlayer player(queue, host);
        ASSERT_TRUE(player.PlayFile(0, 0, -1, path, false)) << path.toStdString();
        ASSERT_GT(player.EntryCount(), 0);
        // Every entry of the index comes out as a frame, the first a picture.
        int frames = 0;
        for (int step = 0; step < player.EntryCount() * 2 && !player.IsAtEnd(); ++step) {
            player.ReadFrame();
            std::lock_guard<std::recursive_mutex> hold(queue.Lock());
            while (queue.GetSize() > 0) {
                queue.RemoveHead();
                ++frames;
            }
        }
        EXPECT_TRUE(player.HasVideo()) << path.toStdString();
        EXPECT_EQ(frames, player.EntryCount()) << path.toStdString();
        player.Close();
    }
    // Slot 09:00 holds 09:08-09:09:59 at one picture a second; the trace
    // shows the copy asked only with the login's number.
    EXPECT_EQ(device.CountTrace("REFUSED"), 0);
}

TEST_F(BakvocCopy, ALostDeviceLeavesOnlyWholeFiles) {
    const std::int64_t begin = LocalTime(2024, 3, 1, 9, 8, 0);
    const std::int64_t end = LocalTime(2024, 3, 1, 9, 38, 0);
    StartCopy(begin, end, {1, 2});
    // Wait until the copy is inside its second slot, then the device goes.
    ASSERT_TRUE(Spin(30000, [&] {
        const auto* p = harness.Last(WM_BACKUP_PROGRESS);
        return p != nullptr && p->lParam >= LocalTime(2024, 3, 1, 9, 12, 0);
    }));
    device.Stop();
    ASSERT_TRUE(Spin(30000, [&] { return AllIdle(); }));
    EXPECT_TRUE(FilesIn(folder.path(), "*.part*").isEmpty())
        << QDir(folder.path()).entryList(QDir::Files).join(",").toStdString();
    const QStringList written = FilesIn(folder.path(), "*.kvx");
    ASSERT_EQ(static_cast<std::size_t>(written.size()), sink.files.size());
    ASSERT_GE(written.size(), 2);
    QString report;
    EXPECT_TRUE(IndependentReaderAccepts(written, &report)) << report.toStdString();
}

TEST_F(BakvocCopy, PauseHoldsTheCopyAndStopEndsItWithWholeFiles) {
    const std::int64_t begin = LocalTime(2024, 3, 1, 9, 5, 0);
    const std::int64_t end = LocalTime(2024, 3, 1, 9, 45, 0);
    StartCopy(begin, end, {2});
    server.SetBackupPause(1);
    ASSERT_TRUE(Spin(30000, [&] { return device.CountTrace("BACKUP_PAUSE") > 0; }));
    Spin(300);
    const int asked = device.CountTrace("SEARCH_NEXT");
    const int reports = harness.Count(WM_BACKUP_PROGRESS);
    Spin(600);
    // Held: no picture went out and nothing was reported meanwhile.
    EXPECT_EQ(harness.Count(WM_BACKUP_PROGRESS), reports);
    EXPECT_LE(device.CountTrace("SEARCH_NEXT"), asked + CBackupCopier::kRequestsAhead);
    EXPECT_TRUE(sink.files.size() < 4);
    server.SetBackupPause(0);
    ASSERT_TRUE(Spin(30000, [&] { return harness.Count(WM_BACKUP_PROGRESS) > reports; }));
    server.SetBackupStop();
    ASSERT_TRUE(harness.WaitFor(WM_SERVER_BACKUP_END, 1, 30000));
    EXPECT_EQ(harness.Last(WM_SERVER_BACKUP_END)->lParam, SERVER_END_REQUEST);
    // The device ends the copy's connection; the open file closes whole.
    ASSERT_TRUE(Spin(30000, [&] { return AllIdle(); }));
    EXPECT_TRUE(FilesIn(folder.path(), "*.part*").isEmpty());
    const QStringList written = FilesIn(folder.path(), "*.kvx");
    EXPECT_EQ(static_cast<std::size_t>(written.size()), sink.files.size());
    ASSERT_FALSE(written.isEmpty());
    QString report;
    EXPECT_TRUE(IndependentReaderAccepts(written, &report)) << report.toStdString();
}

TEST(BakvocDevice, ARefusingDeviceAnswersOne) {
    DevsimProcess device;
    ASSERT_TRUE(device.Start({"--account", "admin:s3cret:1", "--rec-range",
                              "2024-03-01T09:05:00,2024-03-01T09:45:00", "--backup-refuse"}));
    CInfoServer server;
    ServocHarness harness(&server);
    server.m_strIP = QStringLiteral("127.0.0.1");
    server.m_nPort = device.BasePort();
    server.m_strLoginID = QStringLiteral("admin");
    server.m_strLoginPW = QStringLiteral("s3cret");
    server.m_byConnectMode = CONNECT_BACKUP;
    ASSERT_TRUE(server.ServerConnect(&harness, 1, 0));
    ASSERT_TRUE(harness.WaitFor(WM_SERVER_REC_RANGE));
    server.SetBackupTime(LocalTime(2024, 3, 1, 9, 10, 0), LocalTime(2024, 3, 1, 9, 20, 0));
    ASSERT_TRUE(harness.WaitFor(WM_SERVER_BACKUP_REPLY));
    EXPECT_EQ(harness.Last(WM_SERVER_BACKUP_REPLY)->lParam, 1);
    EXPECT_EQ(device.CountTrace("reply=1"), 1);
}

// A disk that fills up, as a file size limit: writes past it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

TEST_F(BakvocCopy, AFailingDiskRemovesTheOpenFileAndStopsTheCopy) {
    const std::int64_t begin = LocalTime(2024, 3, 1, 9, 9, 0);
    const std::int64_t end = LocalTime(2024, 3, 1, 9, 40, 0);
    {
        // Room for the first slot's minute, not for ten minutes of the next.
        FileSizeLimit limit(256 * 1024);
        StartCopy(begin, end, {1});
        ASSERT_TRUE(Spin(60000, [&] { return !sink.errors.empty(); }));
        ASSERT_TRUE(Spin(30000, [&] { return AllIdle(); }));
    }
    EXPECT_FALSE(sink.errors.front().isEmpty());
    EXPECT_TRUE(FilesIn(folder.path(), "*.part*").isEmpty());
    EXPECT_TRUE(FilesIn(folder.path(), "*.imsi").isEmpty());
    const QStringList written = FilesIn(folder.path(), "*.kvx");
    EXPECT_EQ(static_cast<std::size_t>(written.size()), sink.files.size());
    if (!written.isEmpty()) {
        QString report;
        EXPECT_TRUE(IndependentReaderAccepts(written, &report)) << report.toStdString();
    }
}

}  // namespace
}  // namespace backuptest
