// Bakmor against devsim, offscreen: the dialog's buttons drive a real
// Servoc connection and real backup windows. A copy of channels 1 and 3 over
// twenty minutes gives three whole files per channel, each read back by an
// independent reader written from the byte layout, with one RecordInfo row
// per file that the viewer's record lookup finds; a lost device and a full
// disk leave only whole files, rows only for files that exist, and a
// dialog that still answers.
//
// KX_SHOT_DIR: where the dialog's pictures go (no session, ready, running,
// the about box). KX_BACKUP_FULL_DIR: a small filesystem (a tmpfs) for the
// full-disk case instead of a file size limit.
#include "bakmor_rig.h"
#include "livewnd/devsim_process.h"

#include "backup/main/CAboutDlg.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "outside/Bakvoc/CKVXBackWnd.h"
#include "uictrl/CButtonCol.h"
#include "viewer/main/CRecordHousekeeping.h"
#include "viewer/main/CStatvfsDiskSpace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace backuptest {
namespace {

using streamtest::DevsimProcess;

std::int64_t At(int h, int m) {
    return QDateTime(QDate(2024, 3, 1), QTime(h, m, 0)).toSecsSinceEpoch();
}

bool SpinUntil(int ms, const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

void Shot(QWidget* w, const char* name) {
    const char* dir = std::getenv("KX_SHOT_DIR");
    if (dir != nullptr && *dir != 0) {
        w->grab().save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(name) + ".png");
    }
}

bool IndependentReaderAccepts(const QStringList& files, QString* output) {
    QProcess p;
    const QString script =
        QString::fromUtf8(std::getenv("KX_SOURCE_DIR")) + "/tests/livewnd_record/kvx_check.py";
    p.start(QStringLiteral("python3"), QStringList{script} + files);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Row {
    QString folder;
    QString file;
    int channel;
    QString date;
    QString time;
};

std::vector<Row> Rows(const QString& programFolder) {
    CDaoDatabase db;
    db.Open(CDaoDatabase::DefaultPath(programFolder));
    CDaoRecordInfoSet rs(&db);
    rs.m_strSort = QStringLiteral("[CHIndex], [StartTime]");
    rs.Open();
    std::vector<Row> rows;
    if (rs.GetRecordCount() > 0) {
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            rows.push_back(
                {rs.m_SaveFolder, rs.m_FileName, rs.m_CHIndex, rs.m_StartDate, rs.m_StartTime});
        }
    }
    rs.Close();
    return rows;
}

QStringList Files(const QString& folder, const QString& pattern) {
    QStringList out;
    for (const QString& n : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name)) {
        out << folder + "/" + n;
    }
    return out;
}

class BakmorDevsim : public ::testing::Test {
protected:
    void SetUp() override { StartDevice({}); }
    // A four-channel DVR of model 8002 (a model of sixteen channels).
    void StartDevice(const std::vector<std::string>& more) {
        std::vector<std::string> options = {
            "--channels",     "4",           "--account",
            "admin:s3cret:1", "--rec-range", "2024-03-01T09:05:00,2024-03-01T09:45:00",
            "--rec-fps",      "2",           "--model",
            "8002",           "--name",      "1=Gate",
            "--name",         "3=../Yard"};
        options.insert(options.end(), more.begin(), more.end());
        ASSERT_TRUE(device.Start(options));
        rows = {{11, "DVR East", "8002", 1, 0, "127.0.0.1", device.BasePort()}};
        rig = std::make_unique<BakmorRig>(rows);
    }
    void TearDown() override {
        if (rig) {
            rig->dlg->CloseAll();
        }
    }

    // Get info, the range, channels 1 and 3, the chosen times, Start.
    void StartCopy(std::int64_t begin, std::int64_t end, const QString& folder = QString()) {
        rig->dlg->OnClickServerList(0);
        Shot(rig->dlg.get(), "dlg_102-no-session");
        rig->dlg->OnGetInfo();
        ASSERT_TRUE(SpinUntil(30000, [&] { return rig->dlg->m_bHasSession != 0; }));
        Shot(rig->dlg.get(), "dlg_102-ready");
        if (!folder.isEmpty()) {
            rig->dlg->m_strBackupFolder = folder;
        }
        rig->dlg->OnChannelNone();
        rig->dlg->OnChannelButton(1574);
        rig->dlg->OnChannelButton(1576);
        ASSERT_EQ(rig->dlg->m_wChannelMask, 0x0005);
        rig->dlg->SetPickers(begin, end);
        rig->dlg->OnBackupStart();
        ASSERT_TRUE(rig->messages.empty());
        ASSERT_TRUE(SpinUntil(30000, [&] { return rig->dlg->m_sessions[0]->m_bRunning != 0; }));
        ASSERT_EQ(rig->dlg->StatusText(), rig->dlg->m_texts.value(9));
    }

    bool CopyOver() {
        return !rig->dlg->m_bBackupRunning && !rig->dlg->m_sessions[0]->AnyWindowBusy();
    }

    // Rows only for files that exist, files only with rows, no part files.
    void ExpectFilesAndRowsAgree(const QString& folder) {
        EXPECT_TRUE(Files(folder, "*.part*").isEmpty());
        EXPECT_TRUE(Files(folder, "*.imsi").isEmpty());
        const QStringList files = Files(folder, "*.kvx");
        const std::vector<Row> stored = Rows(rig->folder);
        EXPECT_EQ(static_cast<std::size_t>(files.size()), stored.size());
        for (const Row& r : stored) {
            EXPECT_TRUE(QFileInfo::exists(r.folder + r.file)) << r.file.toStdString();
        }
        if (!files.isEmpty()) {
            QString report;
            EXPECT_TRUE(IndependentReaderAccepts(files, &report)) << report.toStdString();
        }
    }

    DevsimProcess device;
    std::vector<ServerRow> rows;
    std::unique_ptr<BakmorRig> rig;
};

TEST_F(BakmorDevsim, ChannelsOneAndThreeOverTwentyMinutesGiveThreeFilesEach) {
    StartCopy(At(9, 8), At(9, 28));
    ASSERT_TRUE(SpinUntil(30000, [&] { return rig->dlg->StatusText().endsWith('%'); }));
    Shot(rig->dlg.get(), "dlg_102-running");
    ASSERT_TRUE(SpinUntil(60000, [&] { return CopyOver(); }));
    // The end of the recorded data is reported with its text.
    ASSERT_EQ(rig->messages.size(), 1u);
    EXPECT_EQ(rig->messages[0], QStringLiteral("DVR East : ") + rig->dlg->m_texts.value(25));

    const QString folder = rig->dlg->m_strBackupFolder;
    const std::vector<Row> stored = Rows(rig->folder);
    ASSERT_EQ(stored.size(), 6u);
    const char* slotTimes[] = {"0900", "0910", "0920"};
    for (std::size_t i = 0; i < 6; ++i) {
        const Row& r = stored[i];
        EXPECT_EQ(r.channel, i < 3 ? 1 : 3);
        EXPECT_EQ(r.date, QStringLiteral("20240301"));
        EXPECT_EQ(r.time, QString::fromUtf8(slotTimes[i % 3]));
        EXPECT_EQ(r.folder, folder + "/");
        EXPECT_EQ(r.file, QStringLiteral("DVR East CH%1 24-03-01 %2-%3 Backup.kvx")
                              .arg(r.channel, 2, 10, QChar('0'))
                              .arg(r.time.left(2), r.time.mid(2)));
    }
    ExpectFilesAndRowsAgree(folder);

    // The viewer's lookup of a slot finds each copy.
    CDaoDatabase db;
    db.Open(CDaoDatabase::DefaultPath(rig->folder));
    CStatvfsDiskSpace disk;
    std::recursive_mutex lock;
    CRecordHousekeeping lookup(&db, disk, lock);
    const int index = rig->Server("DVR East")->m_nIndex;
    for (const Row& r : stored) {
        EXPECT_EQ(lookup.LookupRecord(index, r.channel, r.date, r.time, 0), r.folder + r.file);
    }
    EXPECT_EQ(lookup.LookupRecord(index, 1, "20240301", "0900", 1),
              folder + "/DVR East CH01 24-03-01 09-10 Backup.kvx");
    EXPECT_EQ(device.CountTrace("REFUSED"), 0);

    CAboutDlg about(rig->dlg.get());
    about.show();
    Shot(&about, "dlg_100");
}

TEST_F(BakmorDevsim, AFourChannelDvrOffersItsFourChannels) {
    rig->dlg->OnClickServerList(0);
    rig->dlg->OnGetInfo();
    ASSERT_TRUE(SpinUntil(10000, [&] { return rig->dlg->m_bHasSession != 0; }));
    EXPECT_EQ(rig->dlg->m_wChannelMask, 0x000F);
    for (int ch = 1; ch <= 16; ++ch) {
        const auto* b = rig->dlg->findChild<CButtonCol*>(QStringLiteral("ctl_%1").arg(1573 + ch));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetDBIndex(), ch <= 4 ? 1 : -1) << ch;
        EXPECT_EQ(b->GetStatus(), ch <= 4 ? 1 : 0) << ch;
    }
    rig->dlg->OnChannelButton(1573 + 5);  // not on this unit
    EXPECT_EQ(rig->dlg->m_wChannelMask, 0x000F);
    rig->dlg->OnChannelNone();
    rig->dlg->OnChannelAll();
    EXPECT_EQ(rig->dlg->m_wChannelMask, 0x000F);
}

TEST_F(BakmorDevsim, ALostDeviceLeavesWholeFilesWithTheirRows) {
    StartCopy(At(9, 8), At(9, 40));
    // Into the second slot, then the device is gone.
    ASSERT_TRUE(SpinUntil(30000, [&] {
        return rig->dlg->m_sessions[0]->m_nFirstPos != -1 && !Rows(rig->folder).empty();
    }));
    device.Stop();
    ASSERT_TRUE(SpinUntil(30000, [&] { return CopyOver(); }));
    EXPECT_EQ(rig->Server("DVR East")->m_nSession, -1);
    ExpectFilesAndRowsAgree(rig->dlg->m_strBackupFolder);
    EXPECT_GE(Rows(rig->folder).size(), 2u);
    // The dialog still answers: the server shows as without a session.
    rig->dlg->OnClickServerList(-1);
    rig->dlg->ShowServerState(0);
    EXPECT_EQ(rig->dlg->StatusText(), rig->dlg->m_texts.value(24));
}

// A device gone without a word (killed) in the middle of a copy: every
// whole file has its row, and the user is told the copy ended early and up
// to which second each chosen channel was copied, which is inside the last
// file of that channel.
TEST_F(BakmorDevsim, AKilledDeviceMidCopyIsToldWithHowFarEachChannelCame) {
    device.Stop();
    rig.reset();
    StartDevice({"--slow-ms", "2"});
    StartCopy(At(9, 25), At(9, 45));
    // Both channels past their first slot, then the device is gone.
    ASSERT_TRUE(SpinUntil(60000, [&] {
        const std::vector<Row> now = Rows(rig->folder);
        const auto has = [&](int ch) {
            return std::any_of(now.begin(), now.end(),
                               [ch](const Row& r) { return r.channel == ch; });
        };
        return has(1) && has(3);
    }));
    device.Kill();
    ASSERT_TRUE(SpinUntil(30000, [&] { return !rig->messages.empty() && CopyOver(); }));
    ASSERT_EQ(rig->messages.size(), 1u);
    const QString text = rig->messages[0];
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines[0],
              QStringLiteral("DVR East : the backup ended early: the connection to the device "
                             "was lost."));
    const std::vector<Row> stored = Rows(rig->folder);
    for (int i = 0; i < 2; ++i) {
        const int ch = i == 0 ? 1 : 3;
        const QString prefix = QStringLiteral("CH%1 copied up to ").arg(ch, 2, 10, QChar('0'));
        ASSERT_TRUE(lines[i + 1].startsWith(prefix)) << lines[i + 1].toStdString();
        const QDateTime to = QDateTime::fromString(lines[i + 1].mid(prefix.size()),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(to.isValid()) << lines[i + 1].toStdString();
        EXPECT_GE(to.toSecsSinceEpoch(), At(9, 30));
        EXPECT_LT(to.toSecsSinceEpoch(), At(9, 45));
        // The second lies in the channel's last slot that has a row.
        QString lastSlot;
        for (const Row& r : stored) {
            if (r.channel == ch) {
                lastSlot = std::max(lastSlot, r.time);
            }
        }
        EXPECT_EQ(to.toString(QStringLiteral("HHmm")).left(3) + "0", lastSlot)
            << lines[i + 1].toStdString();
    }
    ExpectFilesAndRowsAgree(rig->dlg->m_strBackupFolder);
}

TEST_F(BakmorDevsim, ClosingMidCopyGivesEveryFinishedFileItsRow) {
    StartCopy(At(9, 8), At(9, 44));
    ASSERT_TRUE(SpinUntil(30000, [&] { return !Rows(rig->folder).empty(); }));
    // Button 2: stop, close, and wait for the windows' last files.
    rig->dlg->reject();
    EXPECT_FALSE(rig->dlg->m_sessions[0]->AnyWindowBusy());
    EXPECT_GE(device.CountTrace("BACKUP_STOP"), 1);
    ExpectFilesAndRowsAgree(rig->dlg->m_strBackupFolder);
    rig.reset();
}

TEST_F(BakmorDevsim, GetInfoTwiceGivesTwoSessionsThatBothKeepAlive) {
    rig->dlg->OnClickServerList(0);
    rig->dlg->OnGetInfo();
    rig->dlg->OnGetInfo();  // before the range arrives
    ASSERT_EQ(rig->dlg->m_sessions.size(), 2u);
    ASSERT_TRUE(SpinUntil(30000, [&] { return rig->dlg->m_bHasSession != 0; }));
    const int before = device.CountTrace("LIVE_CHECK");
    rig->dlg->OnKeepAlive();
    EXPECT_TRUE(SpinUntil(30000, [&] { return device.CountTrace("LIVE_CHECK") >= before + 2; }));
}

// A disk that fills: a file size limit, or a small filesystem when given.
class FullDisk {
public:
    FullDisk() {
        if (const char* dir = std::getenv("KX_BACKUP_FULL_DIR"); dir != nullptr && *dir != 0) {
            folder = QString::fromUtf8(dir);
            return;
        }
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit l = m_old;
        l.rlim_cur = 400 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &l);
        m_limited = true;
    }
    ~FullDisk() {
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        }
    }
    QString folder;

private:
    rlimit m_old{};
    bool m_limited = false;
};

TEST_F(BakmorDevsim, AFullDiskStopsTheCopyAndKeepsOnlyWholeFiles) {
    FullDisk full;
    const QString folder = full.folder.isEmpty() ? rig->dlg->m_strBackupFolder : full.folder;
    StartCopy(At(9, 9), At(9, 45), folder);
    ASSERT_TRUE(SpinUntil(60000, [&] { return CopyOver(); }));
    // The error was shown once (both channels fail; end code 1 says
    // nothing more), the device was asked to stop, and the server is back
    // to no session.
    ASSERT_EQ(rig->messages.size(), 1u);
    EXPECT_FALSE(rig->messages[0].isEmpty());
    EXPECT_GE(device.CountTrace("BACKUP_STOP"), 1);
    EXPECT_EQ(rig->dlg->StatusText(), rig->dlg->m_texts.value(24));
    ExpectFilesAndRowsAgree(folder);
}

}  // namespace
}  // namespace backuptest
