// The UI string table: numbers are positions in StrIndex order per program,
// and the seed texts that the programs address by number.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

#include "common/db/CUiStringTable.h"
#include "db_test_util.h"

using kxtest::Raw;

namespace {

// One StringData row, with members in the table's column order.
struct Row {
    int program;
    int strIndex;
    const char* text;
};

// Replaces the seed texts with the given rows, added in the order listed, which decides between
// equal StrIndex values. The text is pasted between single quotes, so it must not contain an
// apostrophe. It is also the last argument filled in, so a percent sign in it is not taken for a
// placeholder. The INSERT names no columns and depends on their order in the table.
void Replace(const QString& path, const std::vector<Row>& rows) {
    Raw(path, QStringLiteral("DELETE FROM StringData"));
    for (const Row& r : rows) {
        Raw(path, QStringLiteral("INSERT INTO StringData VALUES (%1, %2, '%3')")
                      .arg(r.program)
                      .arg(r.strIndex)
                      .arg(QString::fromUtf8(r.text)));
    }
}

}  // namespace

TEST(StringTable, NumbersArePositionsInStrIndexOrderOfTheProgramsOwnRows) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<const char*> viewer;  // texts 0.. of Program 3
    };
    // In the first case the rows arrive as 30, 10, 20 and load as 10, 20, 30, so "b" is text 1
    // although its StrIndex is 20.
    const std::vector<Case> cases = {
        {"gaps in StrIndex", {{3, 30, "c"}, {3, 10, "a"}, {3, 20, "b"}}, {"a", "b", "c"}},
        {"other programs' rows do not shift the numbers",
         {{2, 5, "m"}, {3, 10, "a"}, {1, 15, "k"}, {2, 12, "n"}, {3, 20, "b"}},
         {"a", "b"}},
        {"equal StrIndex: both load, in the order they were added",
         {{3, 10, "a"}, {3, 20, "first"}, {3, 20, "second"}, {3, 30, "z"}},
         {"a", "first", "second", "z"}},
        {"negative and large StrIndex",
         {{3, 32767, "last"}, {3, -5, "first"}, {3, 0, "mid"}},
         {"first", "mid", "last"}},
        {"no rows for the program", {{2, 1, "m"}}, {}},
    };
    kxtest::TempDb t;
    t.Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Replace(t.path, c.rows);
        // A fresh table for each case, so no texts are carried over from the one before.
        CUiStringTable table;
        table.Load(&t.db, CUiStringTable::kViewer);
        ASSERT_EQ(table.GetSize(), static_cast<int>(c.viewer.size()));
        for (size_t i = 0; i < c.viewer.size(); ++i) {
            EXPECT_EQ(table.GetAt(static_cast<int>(i)), QString::fromUtf8(c.viewer[i]));
        }
        // One past the end and a negative number both give an empty string, not an error. For the
        // case without rows, the first of these is number 0.
        EXPECT_EQ(table.GetAt(static_cast<int>(c.viewer.size())), QString());
        EXPECT_EQ(table.GetAt(-1), QString());
    }
}

TEST(StringTable, ANumberBeyondTheLoadedRowsIsEmptyAndALoadReplacesTheTable) {
    kxtest::TempDb t;
    t.Open();
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back({3, i, "x"});
    }
    Replace(t.path, rows);
    CUiStringTable table;
    table.Load(&t.db, CUiStringTable::kViewer);
    EXPECT_EQ(table.GetSize(), 200);
    EXPECT_EQ(table.GetAt(199), QStringLiteral("x"));
    // The loaded numbers end at 199, so this one lies five past the last.
    EXPECT_EQ(table.GetAt(204), QString());

    Replace(t.path, {{2, 1, "manager"}});
    // The same object is loaded again: the 200 viewer texts must be gone, not followed by the new
    // one.
    table.Load(&t.db, CUiStringTable::kManager);
    EXPECT_EQ(table.GetSize(), 1);
    EXPECT_EQ(table.GetAt(0), QStringLiteral("manager"));
}

// The seed: every number a program addresses has a row, the texts that the
// code uses are written, and formats carry exactly the arguments the code
// passes (a stray % would read an argument that is not there).
TEST(StringTable, TheSeedHoldsEveryNumberInUseWithItsFormatArguments) {
    kxtest::TempDb t;
    t.Open();
    struct Program {
        int code;
        int rows;
        // Both ends of a range are included. The row count is the highest number in use plus one,
        // since numbers start at 0: the viewer's last range ends at 204, hence 205 rows.
        std::vector<std::pair<int, int>> usedRanges;
    };
    const std::vector<Program> programs = {
        {CUiStringTable::kViewer,
         205,
         {{1, 123}, {130, 140}, {143, 143}, {151, 154}, {157, 200}, {202, 204}}},
        {CUiStringTable::kManager,
         212,
         {{1, 22},
          {25, 34},
          {36, 36},
          {39, 40},
          {118, 121},
          {168, 185},
          {190, 199},
          {201, 201},
          {206, 207},
          {209, 211}}},
        {CUiStringTable::kBackup, 31, {{1, 14}, {16, 30}}},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.code);
        CUiStringTable table;
        table.Load(&t.db, p.code);
        EXPECT_GE(table.GetSize(), p.rows);
        for (const auto& [from, to] : p.usedRanges) {
            for (int n = from; n <= to; ++n) {
                // GetAt gives an empty string past the end too, so this catches a missing row as
                // well as a blank text.
                EXPECT_FALSE(table.GetAt(n).isEmpty()) << "text " << n;
            }
        }
        for (int n = 0; n < table.GetSize(); ++n) {
            const QString s = table.GetAt(n);
            // Counts each percent sign followed by a character other than a percent sign: "%s"
            // counts as one, and so does a stray "% ".
            const auto formats = s.count(QRegularExpression(QStringLiteral("%[^%]")));
            int want = 0;
            if (p.code == CUiStringTable::kViewer &&
                (n == 82 || n == 160 || n == 161 || n == 164 || n == 178 || n == 180)) {
                want = 1;
            }
            EXPECT_EQ(formats, want) << "text " << n << ": " << s.toStdString();
        }
    }
    CUiStringTable viewer;
    viewer.Load(&t.db, CUiStringTable::kViewer);
    // The loop above fixed how many arguments these texts take; this fixes their kind. The two
    // lists together are the six numbers that expect one argument.
    for (int n : {82, 164, 178, 180}) {
        EXPECT_TRUE(viewer.GetAt(n).contains(QStringLiteral("%s"))) << n;
    }
    for (int n : {160, 161}) {
        EXPECT_TRUE(viewer.GetAt(n).contains(QStringLiteral("%d"))) << n;
    }
}

TEST(StringTable, TheProcessWideAccessorReadsTheLoadedTable) {
    kxtest::TempDb t;
    t.Open();
    Replace(t.path, {{3, 1, "zero"}, {3, 2, "one"}});
    CUiStringTable::Instance().Load(&t.db, CUiStringTable::kViewer);
    // StrIndex 1 sits at position 0 and StrIndex 2 at position 1, so "one" shows that UiText goes
    // by position and not by StrIndex.
    EXPECT_EQ(UiText(1), QStringLiteral("one"));
    EXPECT_EQ(UiText(2), QString());
    // The instance outlives this test, so emptying it also keeps these texts away from tests that
    // run later in the same process.
    CUiStringTable::Instance().RemoveAll();
    EXPECT_EQ(UiText(0), QString());
}
