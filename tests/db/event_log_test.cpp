// The viewer's event log: which events are recorded with which texts, the
// order, the 999-entry limit, loading and clearing.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/db/CDaoLogSet.h"
#include "common/db/CUiStringTable.h"
#include "db_test_util.h"
#include "viewer/log/CEventLog.h"

using kxtest::Raw;
using kxtest::RawCount;

namespace {

// Gives each test a fresh database, the viewer's texts loaded from it, and a log with a clock that
// the test controls, so that times can be compared exactly.
class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Open();
        texts.Load(&t.db, CUiStringTable::kViewer);
        log = std::make_unique<CEventLog>(&t.db, nullptr, &texts);
        // Each reading moves the clock on by one second before returning it, so the first entry
        // gets 23:59:59 and not the starting 23:59:58.
        log->SetClock([this] { return now = now.addSecs(1); });
    }
    // Reads one column of the newest row ("DESC") or the oldest ("ASC") over a separate
    // connection, so it sees what was really stored and not the log's memory. An empty table gives
    // an empty string.
    QString Column(const char* col, const char* order) {
        return Raw(t.path, QStringLiteral("SELECT %1 FROM LogData ORDER BY \"Index\" %2 LIMIT 1")
                               .arg(QLatin1String(col), QLatin1String(order)))
            .toString();
    }

    // Members are destroyed in reverse order, so the log goes before the texts and the database it
    // points to. Keep log declared after both.
    kxtest::TempDb t;
    CUiStringTable texts;
    std::unique_ptr<CEventLog> log;
    QDateTime now{QDate(2026, 3, 4), QTime(23, 59, 58)};
};

}  // namespace

TEST_F(EventLogTest, OnlyStartEndLoginAndLostConnectionAreRecordedWithTheirTexts) {
    struct Case {
        int type;
        QString source, body;
        bool recorded;
        QString wantSource, wantBody;
    };
    // The quotes would break SQL put together by hand, and the Korean letters show that the text
    // survives the way into the file and back.
    const QString dvr = QStringLiteral("본사 'DVR'");
    // Types 1 and 2 replace both source and body with table texts, 12 keeps the source and
    // replaces only the body, and 17 keeps the source with an empty body. Types 15 and 6 are
    // turned down.
    const std::vector<Case> cases = {
        {1, QStringLiteral("ignored"), QStringLiteral("ignored"), true, texts.GetAt(182),
         texts.GetAt(183)},
        {12, dvr, QStringLiteral("ignored"), true, dvr, texts.GetAt(184)},
        {17, dvr, QString(), true, dvr, QString()},
        {15, dvr, QStringLiteral("login failed"), false, {}, {}},
        {2, QStringLiteral("ignored"), QString(), true, texts.GetAt(182), texts.GetAt(191)},
        {6, dvr, QString(), false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const qlonglong before = RawCount(t.path, QStringLiteral("LogData"));
        EXPECT_EQ(log->Add(c.type, c.source, c.body), c.recorded);
        // Counting around each call shows that a refused event leaves the table alone and a
        // recorded one adds exactly one row.
        EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(Column("LogType", "DESC"), c.wantSource);
            EXPECT_EQ(Column("LogBody", "DESC"), c.wantBody);
            EXPECT_EQ(log->Items().back()->m_strSource, c.wantSource);
        }
    }
    // Without this check, a string table that failed to load could let empty texts match empty
    // texts above.
    EXPECT_FALSE(texts.GetAt(182).isEmpty());
    EXPECT_EQ(log->Items().size(), 4u);
    // Local time without a year; the third entry crossed midnight.
    EXPECT_EQ(log->Items()[0]->m_strTime, QStringLiteral("03/04 23:59:59"));
    EXPECT_EQ(log->Items()[2]->m_strTime, QStringLiteral("03/05 00:00:01"));
    // The four recorded entries take 23:59:59, 00:00:00, 00:00:01 and 00:00:02. The refused type
    // 15 came before the last one and used up no second, so the clock is read only for recorded
    // events.
    EXPECT_EQ(Column("LogTime", "DESC"), QStringLiteral("03/05 00:00:02"));
}

TEST_F(EventLogTest, TheThousandthEntryDropsTheOldestEverywhere) {
    QSignalSpy removed(log.get(), &CEventLog::OldestRemoved);
    // With room for 999, only the last of these calls overflows: S1 goes and S2 to S1000 stay, in
    // memory and in the table alike.
    for (int i = 1; i <= 1000; ++i) {
        log->Add(CEventLog::kLoginOk, QStringLiteral("S%1").arg(i), {});
    }
    EXPECT_EQ(removed.count(), 1);
    ASSERT_EQ(log->Items().size(), 999u);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 999);
    EXPECT_EQ(log->Items().front()->m_strSource, QStringLiteral("S2"));
    EXPECT_EQ(log->Items().back()->m_strSource, QStringLiteral("S1000"));
    EXPECT_EQ(Column("LogType", "ASC"), QStringLiteral("S2"));
    EXPECT_EQ(Column("LogType", "DESC"), QStringLiteral("S1000"));
    // Dropping the oldest entry must leave no gap or repeat in the numbers of the rest.
    for (size_t i = 1; i < log->Items().size(); ++i) {
        ASSERT_EQ(log->Items()[i]->m_nNumber, log->Items()[i - 1]->m_nNumber + 1);
    }

    // A restart reads the same 999 entries in the same order, numbered by Index.
    CEventLog again(&t.db, nullptr, &texts);
    again.Load();
    ASSERT_EQ(again.Items().size(), 999u);
    EXPECT_EQ(again.Items().front()->m_strSource, QStringLiteral("S2"));
    EXPECT_EQ(again.Items().back()->m_strSource, QStringLiteral("S1000"));
    // Ties the number in memory to the row's key, so numbering after a restart goes on from the
    // table.
    EXPECT_EQ(again.Items().back()->m_nNumber,
              Raw(t.path, QStringLiteral("SELECT max(\"Index\") FROM LogData")).toInt());
    again.Add(CEventLog::kConnectionLost, QStringLiteral("S1001"), {});
    EXPECT_EQ(again.Items().size(), 999u);
    EXPECT_EQ(again.Items().front()->m_strSource, QStringLiteral("S3"));
    // A full list has indexes 0 to 998, so 997 is the entry just before the new one.
    EXPECT_EQ(again.Items().back()->m_nNumber, again.Items()[997]->m_nNumber + 1);
}

TEST_F(EventLogTest, ClearingEmptiesTheTableAndTheNextEntryStartsAgain) {
    for (int i = 0; i < 5; ++i) {
        log->Add(CEventLog::kProgramStart, {}, {});
    }
    QSignalSpy cleared(log.get(), &CEventLog::Cleared);
    EXPECT_TRUE(log->ClearAll());
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(log->Items().empty());
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 0);
    log->Add(CEventLog::kLoginOk, QStringLiteral("x"), {});
    // Numbering starts over with the emptied table; it does not go on from 5 to 6.
    EXPECT_EQ(log->Items().front()->m_nNumber, 1);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("LogData")), 1);
}

// A null database is a valid setup: Load does nothing harmful, and Add and ClearAll still report
// success.
TEST(EventLog, WithoutADatabaseOnlyTheMemoryLogChanges) {
    CUiStringTable texts;
    CEventLog log(nullptr, nullptr, &texts);
    EXPECT_NO_THROW(log.Load());
    EXPECT_TRUE(log.Add(CEventLog::kLoginOk, QStringLiteral("a"), {}));
    EXPECT_TRUE(log.ClearAll());
    EXPECT_TRUE(log.Items().empty());
}
