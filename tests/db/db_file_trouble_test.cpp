// The store on file systems that say no: a program folder that cannot be
// written (a read-only bind mount) and a full disk (a 1 MiB tmpfs), each in
// a private mount namespace (unshare -m) that the test makes by starting
// itself again inside one. What the operator is told names the file and the
// cause; a program that only reads still reads in a folder it cannot write.
// Skipped where no mount namespace can be made.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

#include "common/db/CDaoException.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "db_test_util.h"
#include "support/tmpfs_rerun.h"

namespace {

const char kDirVariable[] = "KX_DB_TROUBLE_DIR";

bool RunCommand(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A database with one server row, closed again (so no side files are left).
void MakeDatabase(const QString& path) {
    CDaoDatabase db;
    db.Open(path);
    CDaoServerListSet rs(&db);
    rs.Open();
    rs.AddNew();
    rs.m_Name = QStringLiteral("DVR East");
    rs.m_Model = QStringLiteral("8002");
    rs.Update();
    rs.Close();
}

// The data-file message a program would show for opening `path`, or "".
QString OpenMessage(const QString& path) {
    try {
        CDaoDatabase db;
        db.Open(path);
    } catch (const CDaoException& e) {
        return kxdb::FormatDbError(kxdb::kDataFileError, e);
    }
    return {};
}

class DbFileTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        const QString filter =
            QStringLiteral("--gtest_filter=DbFileTrouble.") +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const kxtest::TmpfsRerun run =
            kxtest::RerunOnTmpfs(kDirVariable, QStringLiteral("1m"), filter);
        if (run.result == kxtest::TmpfsRerun::kInside) {
            m_inside = run.dir;
            return;
        }
        if (run.result == kxtest::TmpfsRerun::kSkipped) {
            GTEST_SKIP() << run.why.toStdString();
        }
        EXPECT_EQ(run.result, kxtest::TmpfsRerun::kPassed) << run.why.toStdString();
        m_ranOutside = true;
    }

    QString m_inside;  // the tmpfs, inside the namespace
    bool m_ranOutside = false;
};

TEST_F(DbFileTrouble, AFolderThatCannotBeWrittenIsNamedAndStillReads) {
    if (m_ranOutside) {
        return;
    }
    const QString folder = m_inside + QStringLiteral("/Program");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Manzor.mdb");
    MakeDatabase(path);
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    // Read-only for everyone, root too.
    ASSERT_TRUE(RunCommand(QStringLiteral("mount"), {QStringLiteral("--bind"), folder, folder}));
    ASSERT_TRUE(RunCommand(QStringLiteral("mount"),
                           {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), folder}));

    // A program that writes: the message names the file and why.
    const QString message = OpenMessage(path);
    std::printf("read-only folder: %s\n", qUtf8Printable(message));
    EXPECT_TRUE(message.startsWith(QString::fromLatin1(kxdb::kDataFileError)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("the folder %1 is not writable").arg(folder)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Manzor.mdb keeps its side files")))
        << message.toStdString();

    // A program that only reads: it reads, and a write is refused, not lost.
    CDaoDatabase reader;
    ASSERT_NO_THROW(reader.OpenReadOnly(path));
    EXPECT_TRUE(reader.IsReadOnly());
    CDaoServerListSet rs(&reader);
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.m_Name, QStringLiteral("DVR East"));
    rs.Close();
    EXPECT_THROW(reader.Execute(QStringLiteral("DELETE FROM ServerList")), CDaoException);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));

    // A missing file is not made, and says so.
    CDaoDatabase none;
    try {
        none.OpenReadOnly(folder + QStringLiteral("/Other.mdb"));
        ADD_FAILURE() << "opened a file that does not exist";
    } catch (const CDaoException& e) {
        EXPECT_TRUE(e.GetErrorMessage().contains(folder + QStringLiteral("/Other.mdb")))
            << e.GetErrorMessage().toStdString();
    }
}

TEST_F(DbFileTrouble, AFullDiskIsNamedAsTheCause) {
    if (m_ranOutside) {
        return;
    }
    const QString folder = m_inside + QStringLiteral("/Program");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Manzor.mdb");
    MakeDatabase(path);
    // The rest of the disk taken by another file.
    QFile filler(m_inside + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    // Opening (WAL's side files need room) or, when that still fits, the
    // first rows that do not: either way the text says the disk is full.
    QString message = OpenMessage(path);
    if (message.isEmpty()) {
        CDaoDatabase db;
        db.Open(path);
        CDaoServerListSet rs(&db);
        rs.Open();
        try {
            for (int i = 0; i < 1000; ++i) {
                rs.AddNew();
                rs.m_Name = QString(200, QLatin1Char('n'));
                rs.m_Memo = QString(200, QLatin1Char('m'));
                rs.Update();
            }
        } catch (const CDaoException& e) {
            message = kxdb::FormatDbError(kxdb::kServerListTableError, e);
        }
    }
    ASSERT_FALSE(message.isEmpty());
    std::printf("full disk: %s\n", qUtf8Printable(message));
    EXPECT_TRUE(message.contains(QStringLiteral("the disk holding %1 is full").arg(path)))
        << message.toStdString();
}

}  // namespace
