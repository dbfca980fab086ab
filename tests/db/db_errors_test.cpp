// What the operator is told when the store cannot be used: the table's own
// text followed by the engine's message.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <thread>

#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"
#include "db_test_util.h"
#include "viewer/log/CEventLog.h"

namespace {

// Catches what would go to the message box.
class MessageCatcher {
public:
    // The lambda keeps this, so a catcher must stay at one address while it is installed.
    // SetMessageSink hands back the sink it replaces, and the destructor puts that one back before
    // messages is destroyed, so a later message cannot reach a dead list.
    MessageCatcher() {
        m_old = kxdb::SetMessageSink([this](const QString& s) { messages << s; });
    }
    ~MessageCatcher() { kxdb::SetMessageSink(m_old); }
    QStringList messages;

private:
    kxdb::MessageSink m_old;
};

// Gives the text shown for a failed open, with the engine's part limited by kDataFileErrorMax. An
// open that succeeds gives "(opened)", so a wrong success shows up as a readable mismatch in the
// caller's comparison.
QString OpenError(const QString& path) {
    CDaoDatabase db;
    try {
        db.Open(path);
    } catch (const CDaoException& e) {
        // A failed Open must leave the object closed, not half open.
        EXPECT_FALSE(db.IsOpen());
        return kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax);
    }
    return QStringLiteral("(opened)");
}

}  // namespace

TEST(DbErrors, AFileThatCannotBeOpenedGivesTheDataFileText) {
    kxtest::TempDb t;
    const QString missing = t.dir.filePath(QStringLiteral("no/such/folder/Manzor.mdb"));
    EXPECT_EQ(OpenError(missing),
              QStringLiteral("The data file could not be opened because of this error: \n"
                             "unable to open database file: the folder %1 of Manzor.mdb does "
                             "not exist")
                  .arg(t.dir.filePath(QStringLiteral("no/such/folder"))));

    // This file exists and can be read, but its 4096 bytes do not start with SQLite's header, so
    // the failure comes from the content and not from the path.
    QFile junk(t.path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(OpenError(t.path),
              QStringLiteral("The data file could not be opened because of this error: \n"
                             "file is not a database"));

    // The limit counts the engine's text alone: 400 letters are cut to 255, and the fixed text in
    // front stays on top of that, hence the sum in the expected size.
    CDaoException longText(1, QString(400, QLatin1Char('e')));
    EXPECT_EQ(kxdb::FormatDbError(kxdb::kDataFileError, longText, kxdb::kDataFileErrorMax).size(),
              qstrlen(kxdb::kDataFileError) + 255);
}

TEST(DbErrors, AProgramStartsWithoutADatabaseAfterTheDataFileMessage) {
    kxtest::TempDb t;
    MessageCatcher catcher;
    // The argument is the program folder, not the file. Failure comes back as a null pointer after
    // exactly one message, not as an exception.
    EXPECT_EQ(kxdb::OpenProgramDatabase(t.dir.filePath(QStringLiteral("missing/folder"))), nullptr);
    ASSERT_EQ(catcher.messages.size(), 1);
    EXPECT_TRUE(catcher.messages[0].startsWith(QString::fromLatin1(kxdb::kDataFileError)));

    auto db = kxdb::OpenProgramDatabase(t.dir.path());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(db->GetName(), t.path);
    // Still the one message from the failed attempt: a successful open tells the operator nothing.
    EXPECT_EQ(catcher.messages.size(), 1);
}

TEST(DbErrors, AMissingFileIsNotCreatedWhenCreationIsNotAsked) {
    kxtest::TempDb t;
    CDaoDatabase db;
    EXPECT_THROW(db.Open(t.path, false), CDaoException);
    // SQLite can leave a new empty file behind when it is allowed to create one, so the throw
    // alone would not prove enough.
    EXPECT_FALSE(QFile::exists(t.path));
}

TEST(DbErrors, AFileWithoutATableFailsOnThatTableOnly) {
    kxtest::TempDb t;
    // This has to run before t.Open(): the file then already holds a table, so Open adds none of
    // its own and Group stays missing.
    kxtest::Raw(t.path, QStringLiteral("CREATE TABLE \"LogData\" (\"Index\" INTEGER PRIMARY KEY)"));
    t.Open();  // not empty: left as it is
    CDaoGroupSet g(&t.db);
    try {
        g.Open();
        FAIL() << "opened a table that does not exist";
    } catch (const CDaoException& e) {
        EXPECT_EQ(kxdb::FormatDbError(kxdb::kGroupTableError, e),
                  QStringLiteral("Group table open error : \nno such table: Group"));
    }
}

// Another process holds the write lock longer than the busy timeout: the
// entry is kept in memory, the LogInfo text is shown, the main window's lock
// is free again, and the next entry after the lock went is written.
TEST(DbErrors, ALockedFileShowsTheLogInfoTextAndKeepsTheEntry) {
    kxtest::TempDb t;
    t.Open();
    // The other connection keeps its lock during the whole Add, so Add has to wait this timeout
    // out before it fails; a short one keeps the test quick.
    t.db.SetBusyTimeout(100);
    std::recursive_mutex dbLock;
    CUiStringTable texts;
    CEventLog log(&t.db, &dbLock, &texts);
    MessageCatcher catcher;

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(t.path.toUtf8().constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
    // and Add would succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // True although the row was not written: the result says that the event is one to record, not
    // that it reached the table.
    EXPECT_TRUE(log.Add(CEventLog::kLoginOk, QStringLiteral("DVR 1"), {}));
    ASSERT_EQ(catcher.messages.size(), 1);
    EXPECT_EQ(catcher.messages[0],
              QStringLiteral("LogInfo table open error : \ndatabase is locked"));
    EXPECT_EQ(log.Items().size(), 1u);
    bool free = false;
    // The try must come from another thread. A recursive mutex lets its own holder lock it again,
    // so on this thread try_lock would succeed even if Add had left it locked.
    std::thread([&] {
        free = dbLock.try_lock();
        if (free) {
            dbLock.unlock();
        }
    }).join();
    EXPECT_TRUE(free);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(log.Add(CEventLog::kConnectionLost, QStringLiteral("DVR 1"), {}));
    EXPECT_EQ(catcher.messages.size(), 1);
    // One row against two entries in memory: the entry that met the lock is not written later,
    // only the new one is.
    EXPECT_EQ(kxtest::RawCount(t.path, QStringLiteral("LogData")), 1);
    EXPECT_EQ(log.Items().size(), 2u);
}

TEST(DbErrors, AFailedClearKeepsTheLogAndTheTableWhole) {
    kxtest::TempDb t;
    t.Open();
    t.db.SetBusyTimeout(100);
    CUiStringTable texts;
    CEventLog log(&t.db, nullptr, &texts);
    for (int i = 0; i < 3; ++i) {
        log.Add(CEventLog::kLoginOk, QStringLiteral("S%1").arg(i), {});
    }
    MessageCatcher catcher;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(t.path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Deleting needs the write lock held by the other connection, so ClearAll reports false. The
    // memory list must not be emptied ahead of the table, or the two would differ until the next
    // load; both still hold 3 below.
    EXPECT_FALSE(log.ClearAll());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(catcher.messages.size(), 1);
    EXPECT_TRUE(catcher.messages[0].startsWith(QStringLiteral("LogInfo table open error : \n")));
    EXPECT_EQ(log.Items().size(), 3u);
    EXPECT_EQ(kxtest::RawCount(t.path, QStringLiteral("LogData")), 3);
}
