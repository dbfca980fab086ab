// The store's schema and the recordset layer: tables and columns, values that
// look like SQL, numbers that are never reused, partial updates, refusals.
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoLogSet.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CDaoStringDataSet.h"
#include "db_test_util.h"

using kxtest::Raw;
using kxtest::RawCount;

namespace {

// Asks the schema for one column position at a time, from cid 0 upwards, and stops at the first
// position that gives no value. A table that does not exist has no cid 0, so it yields an empty
// list and the comparison fails instead of looping.
QStringList Columns(const QString& path, const QString& table) {
    QStringList cols;
    for (int i = 0;; ++i) {
        const QVariant name = Raw(path, QStringLiteral("SELECT name FROM pragma_table_info('%1') "
                                                       "WHERE cid = %2")
                                            .arg(table)
                                            .arg(i));
        if (!name.isValid()) {
            return cols;
        }
        cols << name.toString();
    }
}

// Adds one group through the recordset layer and returns the number it was given. The number is
// read after Close, so GetLastAddedIndex has to keep its value when the recordset is closed.
int AddGroup(CDaoDatabase* db, const QString& name) {
    CDaoGroupSet rs(db);
    rs.Open();
    rs.AddNew();
    rs.m_Name = name;
    rs.Update();
    rs.Close();
    return static_cast<int>(rs.GetLastAddedIndex());
}

}  // namespace

TEST(Schema, NewFileHoldsTheSixTablesWithTheirColumnsInOrder) {
    kxtest::TempDb t;
    // The file must be absent at this point, or the tables found below could come from an earlier
    // run and not from Open.
    ASSERT_FALSE(QFile::exists(t.path));
    t.Open();
    struct Case {
        const char* table;
        QStringList columns;
        int fields;  // the recordset's field count
    };
    CDaoGroupSet g(&t.db);
    CDaoServerListSet s(&t.db);
    CDaoChannelSet c(&t.db);
    CDaoRecordInfoSet r(&t.db);
    CDaoLogSet l(&t.db);
    CDaoStringDataSet d(&t.db);
    // The cases hold plain pointers to the six recordsets above, which therefore have to live
    // until the loop ends. None of them is open yet: field count, default SQL and database name
    // must be known before Open.
    const std::vector<std::pair<Case, CDaoRecordset*>> cases = {
        {{"Group", {"Index", "Name"}, 2}, &g},
        {{"ServerList",
          {"GroupIndex", "Index", "IP", "IPType", "MAC", "Memo", "Model", "Name", "LoginID",
           "LoginPW", "SWRUse", "Port", "Right", "Type", "LastDateTime"},
          15},
         &s},
        {{"Channel",
          {"CHIndex", "ServerIndex", "Name", "Real_CHIndex", "Real_Server", "UseChannel"},
          6},
         &c},
        {{"RecordInfo",
          {"Index", "ServerIndex", "CHIndex", "RecordType", "StartDate", "StartTime", "RecordData",
           "IsEvent", "SaveFolder", "FileName"},
          10},
         &r},
        {{"LogData", {"Index", "LogBody", "LogTime", "LogType"}, 4}, &l},
        {{"StringData", {"Program", "StrIndex", "StrData"}, 3}, &d},
    };
    for (const auto& [want, rs] : cases) {
        SCOPED_TRACE(want.table);
        EXPECT_EQ(Columns(t.path, QString::fromLatin1(want.table)), want.columns);
        EXPECT_EQ(rs->m_nFields, want.fields);
        // The brackets matter: Group is an SQL keyword and would be a syntax error as a bare table
        // name.
        EXPECT_EQ(rs->GetDefaultSQL(), QStringLiteral("[%1]").arg(QString::fromLatin1(want.table)));
        EXPECT_TRUE(rs->GetDefaultDBName().isEmpty());
        EXPECT_NO_THROW(rs->Open());
    }
    // SQLite records WAL mode in the database file itself, so a query that is given just the path
    // sees it too.
    EXPECT_EQ(Raw(t.path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // sqlite_master keeps the text of each CREATE statement, so this counts the tables declared
    // with the keyword. SQLite's own sqlite_sequence table does not contain the word and is not
    // counted.
    EXPECT_EQ(RawCount(t.path, QStringLiteral("sqlite_master"),
                       QStringLiteral("sql LIKE '%AUTOINCREMENT%'")),
              4);  // Group, ServerList, RecordInfo, LogData
}

TEST(Schema, AnExistingFileIsOpenedAsItIsAndNotSeededAgain) {
    kxtest::TempDb t;
    t.Open();
    // Taken before the second Open: seeding again would either raise this count or, if the tables
    // were rebuilt, lose the group added next.
    const qlonglong texts = RawCount(t.path, QStringLiteral("StringData"));
    AddGroup(&t.db, QStringLiteral("kept"));
    t.db.Close();
    t.Open();
    EXPECT_EQ(RawCount(t.path, QStringLiteral("StringData")), texts);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("Group")), 1);
}

// Names that break or change a query when pasted into SQL are stored and
// found verbatim, by equality and by a prefix test without wildcards.
TEST(Recordset, ValuesThatLookLikeSqlAreStoredAndFoundVerbatim) {
    kxtest::TempDb t;
    t.Open();
    const QStringList names = {
        QStringLiteral("O'Brien's DVR"),
        QStringLiteral("''"),
        QStringLiteral("50% off"),
        QStringLiteral("_x_"),
        QStringLiteral("[Group]"),
        QStringLiteral("a*b?c#d[e]"),
        QStringLiteral("x'); DROP TABLE \"Group\"; --"),
        QStringLiteral("\" OR 1=1 OR \""),
        QStringLiteral("본사 '정문' [1]"),
        QStringLiteral("back\\slash"),
    };
    for (const QString& name : names) {
        AddGroup(&t.db, name);
        CDaoRecordInfoSet ri(&t.db);
        ri.Open();
        ri.AddNew();
        // The stored folder ends in a slash that the search value further down leaves out, so the
        // search has to match a real prefix and not the whole value.
        ri.m_SaveFolder = QStringLiteral("/rec/%1/").arg(name);
        ri.m_FileName = name + QStringLiteral(".kvx");
        ri.Update();
        ri.Close();
    }
    // One of the names contains a DROP TABLE for this very table. Checking the schema first stops
    // the test here, before the lookups fail for a less obvious reason.
    ASSERT_EQ(RawCount(t.path, QStringLiteral("sqlite_master"),
                       QStringLiteral("type='table' AND name='Group'")),
              1);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        CDaoGroupSet g(&t.db);
        g.SetFilter(QStringLiteral("[Name] = ?"), {name});
        g.Open();
        // Exactly one row also rules out wildcard matching, such as "_x_" or "50% off" finding
        // other names. It is an ASSERT because MoveFirst throws on an empty recordset.
        ASSERT_EQ(g.GetRecordCount(), 1);
        g.MoveFirst();
        EXPECT_EQ(g.m_Name, name);

        CDaoRecordInfoSet ri(&t.db);
        // The value is bound once and used twice through ?1: its length sets how much of the
        // folder is compared. LIKE would treat % and _ in a name as wildcards, and GLOB would do
        // so with *, ? and [.
        ri.SetFilter(QStringLiteral("substr([SaveFolder], 1, length(?1)) = ?1"),
                     {QStringLiteral("/rec/%1").arg(name)});
        ri.Open();
        ASSERT_EQ(ri.GetRecordCount(), 1);
        ri.MoveFirst();
        EXPECT_EQ(ri.m_FileName, name + QStringLiteral(".kvx"));
    }
    EXPECT_EQ(RawCount(t.path, QStringLiteral("Group")), names.size());
}

TEST(Recordset, NamesCompareWithoutCaseButFileLocationsExactly) {
    kxtest::TempDb t;
    t.Open();
    AddGroup(&t.db, QStringLiteral("Lobby"));
    CDaoGroupSet g(&t.db);
    g.SetFilter(QStringLiteral("[Name] = ?"), {QStringLiteral("LOBBY")});
    g.Open();
    EXPECT_EQ(g.GetRecordCount(), 1);

    CDaoRecordInfoSet ri(&t.db);
    ri.Open();
    ri.AddNew();
    ri.m_SaveFolder = QStringLiteral("/rec/A/");
    ri.Update();
    // The recordset is already open, so the new filter is applied by the Requery that follows. The
    // two paths differ in the case of a single letter.
    ri.SetFilter(QStringLiteral("[SaveFolder] = ?"), {QStringLiteral("/rec/a/")});
    ri.Requery();
    EXPECT_EQ(ri.GetRecordCount(), 0);  // two different folders on this system
}

TEST(Recordset, NumbersAreNeverHandedOutTwice) {
    kxtest::TempDb t;
    t.Open();
    const int a = AddGroup(&t.db, QStringLiteral("a"));
    const int b = AddGroup(&t.db, QStringLiteral("b"));
    // Delete the newest row, and then every row: neither frees a number.
    CDaoGroupSet g(&t.db);
    // b is the highest number in the table. Without AUTOINCREMENT, SQLite takes the largest
    // existing rowid plus one, so after 1 and 2, deleting 2 would hand out 2 again; here the next
    // number must be 3.
    g.SetFilter(QStringLiteral("[Index] = ?"), {b});
    g.Open();
    g.MoveFirst();
    g.Delete();
    g.Close();
    const int c = AddGroup(&t.db, QStringLiteral("c"));
    g.SetFilter(QString());
    g.Open();
    // Delete leaves the recordset on the removed row, and MoveNext then steps to the next one.
    // Rows a and c are still present, so MoveFirst does not throw. An emptied table is the harder
    // case, as plain rowids would start again at 1.
    for (g.MoveFirst(); !g.IsEOF(); g.MoveNext()) {
        g.Delete();
    }
    g.Close();
    const int d = AddGroup(&t.db, QStringLiteral("d"));
    EXPECT_LT(a, b);
    EXPECT_GT(c, b);
    EXPECT_GT(d, c);

    // The same rule for the other numbered tables, through the base class alone. No field is set
    // between AddNew and Update, so a row made wholly of defaults must be accepted.
    for (const char* table : {"ServerList", "RecordInfo", "LogData"}) {
        SCOPED_TRACE(table);
        std::unique_ptr<CDaoRecordset> rs;
        if (QLatin1String(table) == QLatin1String("ServerList")) {
            rs = std::make_unique<CDaoServerListSet>(&t.db);
        } else if (QLatin1String(table) == QLatin1String("RecordInfo")) {
            rs = std::make_unique<CDaoRecordInfoSet>(&t.db);
        } else {
            rs = std::make_unique<CDaoLogSet>(&t.db);
        }
        rs->Open();
        rs->AddNew();
        rs->Update();
        const int64_t first = rs->GetLastAddedIndex();
        // The recordset was opened before the row was added; running the query again lets
        // MoveFirst land on it. Reusing the deleted row's number would make the second number
        // equal to the first.
        rs->Requery();
        rs->MoveFirst();
        rs->Delete();
        rs->AddNew();
        rs->Update();
        EXPECT_GT(rs->GetLastAddedIndex(), first);
    }
}

TEST(Recordset, FilterSortWalkEditAndDelete) {
    kxtest::TempDb t;
    t.Open();
    CDaoChannelSet ch(&t.db);
    ch.Open();
    for (int server : {7, 8}) {
        // Channels are added out of order, and for two servers, so that neither the sort nor the
        // filter can pass by accident. Names count from one: index 2 becomes "3 CH".
        for (int n : {2, 0, 1}) {
            ch.AddNew();
            ch.m_ServerIndex = server;
            ch.m_CHIndex = static_cast<uint8_t>(n);
            ch.m_Name = QStringLiteral("%1 CH").arg(n + 1);
            ch.m_UseChannel = 1;
            ch.Update();
        }
    }
    ch.SetFilter(QStringLiteral("[ServerIndex] = ?"), {7});
    ch.m_strSort = QStringLiteral("[CHIndex]");
    ch.Requery();
    ASSERT_EQ(ch.GetRecordCount(), 3);
    QStringList walked;
    for (ch.MoveFirst(); !ch.IsEOF(); ch.MoveNext()) {
        walked << ch.m_Name;
    }
    // The parentheses keep the commas inside the braces from being read as extra macro arguments.
    EXPECT_EQ(walked, (QStringList{"1 CH", "2 CH", "3 CH"}));

    // Rename channel 2 of server 7, delete its channel 3.
    ch.MoveFirst();
    // In sorted order the channel indexes are 0, 1, 2, so one step from the first row reaches
    // index 1, named "2 CH".
    ch.MoveNext();
    ch.Edit();
    ch.m_Name = QStringLiteral("Gate");
    ch.Update();
    // Update leaves the position on the edited row, so this step reaches "3 CH".
    ch.MoveNext();
    ch.Delete();
    ch.MoveNext();
    EXPECT_TRUE(ch.IsEOF());
    ch.Close();

    // Server 7 had three channels and lost one. Server 8 has rows with the same channel indexes
    // and names, so its count of 3 and the single 'Gate' show that the edit and the delete each
    // hit one row only.
    EXPECT_EQ(RawCount(t.path, QStringLiteral("Channel"), QStringLiteral("ServerIndex = 7")), 2);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("Channel"), QStringLiteral("ServerIndex = 8")), 3);
    EXPECT_EQ(RawCount(t.path, QStringLiteral("Channel"), QStringLiteral("Name = 'Gate'")), 1);
    EXPECT_EQ(
        Raw(t.path, QStringLiteral("SELECT ServerIndex FROM Channel WHERE Name = 'Gate'")).toInt(),
        7);
}

// The manager and the viewer may change different columns of one server row
// at once; an update writes only what its own program changed.
TEST(Recordset, AnUpdateLeavesColumnsItDidNotChange) {
    kxtest::TempDb t;
    t.Open();
    CDaoServerListSet s(&t.db);
    s.Open();
    s.AddNew();
    s.m_Name = QStringLiteral("DVR");
    s.m_Port = 4000;
    s.Update();
    s.Requery();
    s.MoveFirst();
    // Written behind the recordset's back, after it has loaded the row. It still holds the old
    // Memo, so an update that wrote back all columns would erase this text.
    Raw(t.path, QStringLiteral("UPDATE ServerList SET Memo = 'from the manager'"));
    s.Edit();
    s.m_Right = 2;
    s.m_LastDateTime = 4102444800;  // 2100-01-01, beyond 32-bit seconds
    s.Update();
    EXPECT_EQ(Raw(t.path, QStringLiteral("SELECT Memo FROM ServerList")).toString(),
              QStringLiteral("from the manager"));
    EXPECT_EQ(Raw(t.path, QStringLiteral("SELECT \"Right\" FROM ServerList")).toInt(), 2);
    // Reads the row back from the file; without this the checks would just see the members
    // assigned above.
    s.Requery();
    s.MoveFirst();
    EXPECT_EQ(s.m_LastDateTime, 4102444800);
    EXPECT_EQ(s.m_Port, 4000);
}

TEST(Recordset, MisuseIsRefusedWithAnError) {
    kxtest::TempDb t;
    t.Open();
    struct Case {
        const char* what;
        QString filter;
        QList<QVariant> params;
    };
    // The first and third filters are valid SQL on their own, so SQLite would not reject their
    // text. The fourth has its parentheses arranged so that, placed inside a pair, it reads as a
    // complete query followed by a DELETE.
    const std::vector<Case> cases = {
        {"quoted literal", QStringLiteral("[Name] = 'x'"), {}},
        {"missing parameter", QStringLiteral("[Name] = ?"), {}},
        {"extra parameter", QStringLiteral("[Index] > 0"), {1}},
        {"second statement", QStringLiteral("1) ORDER BY rowid; DELETE FROM [Group] WHERE (1"), {}},
        {"unknown column", QStringLiteral("[Nope] = ?"), {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDaoGroupSet g(&t.db);
        g.SetFilter(c.filter, c.params);
        // SetFilter stands outside the EXPECT_THROW, so the refusal has to come from Open.
        EXPECT_THROW(g.Open(), CDaoException);
    }
    CDaoGroupSet g(&t.db);
    g.Open();
    EXPECT_TRUE(g.IsEOF());
    // The table is empty, so there is no current row to edit or move to. Update is refused as
    // well, because no AddNew or successful Edit came before it.
    EXPECT_THROW(g.Edit(), CDaoException);
    EXPECT_THROW(g.MoveFirst(), CDaoException);
    EXPECT_THROW(g.Update(), CDaoException);
    CDaoGroupSet closed(&t.db);
    EXPECT_THROW(closed.AddNew(), CDaoException);
    CDaoDatabase none;
    CDaoGroupSet noDb(&none);
    EXPECT_THROW(noDb.Open(), CDaoException);
}

TEST(Recordset, TwoRowsWithTheSameSortKeyKeepTheirOrder) {
    kxtest::TempDb t;
    t.Open();
    for (const char* name : {"first", "second", "third"}) {
        CDaoStringDataSet d(&t.db);
        d.Open();
        d.AddNew();
        // The filter below expects exactly these three rows, so this program number must not occur
        // in the seed texts.
        d.m_Program = 9;
        d.m_StrIndex = 5;
        d.m_StrData = QString::fromLatin1(name);
        d.Update();
    }
    CDaoStringDataSet d(&t.db);
    d.SetFilter(QStringLiteral("[Program] = ?"), {9});
    // All three rows have StrIndex 5. SQL leaves the order of equal keys open unless a further
    // sort term decides it, so this pins the order in which the rows were added.
    d.m_strSort = QStringLiteral("[StrIndex]");
    d.Open();
    QStringList got;
    for (d.MoveFirst(); !d.IsEOF(); d.MoveNext()) {
        got << d.m_StrData;
    }
    EXPECT_EQ(got, (QStringList{"first", "second", "third"}));
}
