// The record search calendar without widgets: the month sheet (in a zone
// with daylight saving), the local-record queries and their walk, the DVR
// range and its slots, channels, the start time, and the close of a DVR
// search. ctest runs it with TZ=America/New_York.
#include "db/db_test_util.h"
#include "search/search_support.h"

#include "common/CGroupInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocRecords.h"
#include "viewer/search/CRecordSearchModel.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

using kxtest::FakeSearchHost;
using Model = CRecordSearchModel;

namespace {

QDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Ids of the buttons in a given look.
QList<int> DayIds(const Model& m, bool marked) {
    QList<int> ids;
    for (int i = 0; i < Model::kDays; ++i) {
        const auto& b = m.m_day[static_cast<std::size_t>(i)];
        if (b.visible && (b.colour == Model::kDayMarked) == marked && (b.dbIndex != -1) == marked) {
            ids << Model::kFirstDayId + i;
        }
    }
    return ids;
}

std::pair<QString, QString> MarkedSlotSpan(const Model& m, int* count) {
    QString first;
    QString last;
    *count = 0;
    for (const auto& b : m.m_slot) {
        if (b.colour == Model::kSlotMarked) {
            ++*count;
            if (first.isEmpty()) {
                first = b.time;
            }
            last = b.time;
        }
    }
    return {first, last};
}

class CalendarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest sets the zone; a direct run gets the same one.
        if (qgetenv("TZ") != "America/New_York") {
            qputenv("TZ", "America/New_York");
            tzset();
        }
    }

    void SetUp() override {
        db.Open();
        host.database = &db.db;
        model.SetSession(2);
        model.m_schedule = [this](int ms, std::function<void()> run) {
            waits << ms;
            pending = std::move(run);
        };
        server.m_nIndex = 7;
        server.m_strName = QStringLiteral("dvr7");
        server.m_strModel = QStringLiteral("8001");
        server.m_byRight = 1;
    }

    // A RecordInfo row; with a file when `file` (made in the folder).
    void Row(int ch, int type, const QString& date, const QString& slot, bool file = true,
             const QString& folder = {}) {
        const QString dir = folder.isEmpty() ? tmp.path() + QStringLiteral("/rec/") : folder;
        const QString name = QStringLiteral("%1_%2_%3_%4.kvx").arg(ch).arg(type).arg(date, slot);
        if (file) {
            QDir().mkpath(dir);
            QFile f(dir + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        db.db.Execute(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, "
                                     "StartDate, StartTime, SaveFolder, FileName) VALUES "
                                     "(%1, %2, %3, '%4', '%5', '%6', '%7')")
                          .arg(server.m_nIndex)
                          .arg(ch)
                          .arg(type)
                          .arg(date, slot, dir, name));
    }

    qlonglong Rows() const { return kxtest::RawCount(db.path, QStringLiteral("RecordInfo")); }

    kxtest::TempDb db;
    QTemporaryDir tmp;
    FakeSearchHost host;
    Model model{&host};
    CInfoServer server;
    QList<int> waits;
    std::function<void()> pending;
};

// ------------------------------------------------------------ month sheet

// Day 1's button by weekday, hidden buttons before it, the last day's
// button, across both daylight-saving changes of New York. Stepping back
// whole days of 86,400 s from the last day would miss March 2007's first
// day by an hour and put it on Wednesday's button.
TEST_F(CalendarTest, MonthSheetFollowsTheCalendarAcrossDaylightSaving) {
    struct Case {
        QDateTime shown;
        int firstId;
        int lastId;
        int hiddenBefore;
    };
    const Case cases[] = {
        {Local(2006, 3, 15), 1528, 1558, 3},           // starts on a Wednesday
        {Local(2007, 3, 31, 0, 30), 1529, 1559, 4},    // DST begins 11 March
        {Local(2007, 11, 30, 23, 30), 1529, 1558, 4},  // DST ends 4 November
        {Local(2024, 3, 31, 1, 0), 1530, 1560, 5},     // DST begins 10 March
        {Local(2024, 11, 30, 0, 30), 1530, 1559, 5},   // DST ends 3 November
        {Local(2008, 2, 29, 14, 37), 1530, 1558, 5},   // leap day
        {Local(2015, 2, 1), 1525, 1552, 0},            // four full weeks
        {Local(2020, 5, 31), 1530, 1560, 5},           // 31 days from Friday: sixth row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toString(Qt::ISODate).toStdString());
        Model m(nullptr);
        ASSERT_TRUE(m.ShowMonth(c.shown));
        EXPECT_EQ(m.m_nShownYear, c.shown.date().year());
        const QList<int> shown = DayIds(m, false);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.front(), c.firstId);
        EXPECT_EQ(shown.back(), c.lastId);
        EXPECT_EQ(shown.size(), c.shown.date().daysInMonth());
        EXPECT_EQ(m.m_day[static_cast<std::size_t>(c.firstId - Model::kFirstDayId)].caption,
                  QStringLiteral("1"));
        for (int i = 0; i < c.hiddenBefore; ++i) {
            EXPECT_FALSE(m.m_day[static_cast<std::size_t>(i)].visible);
        }
        // The same month again changes nothing.
        EXPECT_FALSE(m.ShowMonth(QDateTime(c.shown.date().addDays(1 - c.shown.date().day()), {})));
    }
    // The fault the calendar arithmetic avoids, measured: whole days of
    // seconds back from 31 March 2007 00:30 land on 28 February (a
    // Wednesday), and from 30 November 2007 23:30 on 2 November (a Friday).
    EXPECT_EQ(Local(2007, 3, 31, 0, 30).addSecs(-30LL * 86400).date(), QDate(2007, 2, 28));
    EXPECT_EQ(Local(2007, 11, 30, 23, 30).addSecs(-29LL * 86400).date(), QDate(2007, 11, 2));
}

TEST_F(CalendarTest, ChannelCountsByModel) {
    const std::pair<WORD, int> cases[] = {{0x8003, 9},  {0x8001, 16}, {0x8002, 16}, {0xFF00, 16},
                                          {0x9001, 16}, {0x2001, 1},  {0x4001, 1},  {0x7FFF, 1},
                                          {0x2002, 4},  {0x4000, 16}, {0x0000, 16}};
    for (const auto& [model, count] : cases) {
        EXPECT_EQ(Model::ChannelCount(model), count) << std::hex << model;
    }
}

TEST_F(CalendarTest, TreeOffersUnconnectedServersBelowGatewaysAndThePlainVirtualServer) {
    CGroupInfo g1(1, QStringLiteral("a"));
    CGroupInfo g2(2, QStringLiteral("b"));
    CInfoServer dvr, gate, virt, virt2, busy, cam;
    const std::pair<CInfoServer*, const char*> models[] = {{&dvr, "8001"},  {&gate, "9001"},
                                                           {&virt, "FF00"}, {&virt2, "FF01"},
                                                           {&busy, "8002"}, {&cam, "4001"}};
    for (const auto& [s, model] : models) {
        s->m_strModel = QString::fromLatin1(model);
        s->m_pGroup = &g1;
    }
    cam.m_pGroup = &g2;
    busy.m_byConnectMode = CONNECT_LIVE;
    const auto tree = Model::TreeOf({&g1, &g2}, {&dvr, &gate, &virt, &virt2, &busy, &cam});
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].servers, (std::vector<CInfoServer*>{&dvr, &virt}));
    EXPECT_EQ(tree[1].servers, (std::vector<CInfoServer*>{&cam}));
}

// ------------------------------------------------------------ local records

// One recording of channel 3 on 29 February at 14:37: day 29, slot "1430",
// channel 3 (bit 2), and the start time from the day and slot.
TEST_F(CalendarTest, LocalRecordingLeadsFromDayToSlotToChannel) {
    Row(3, 2, QStringLiteral("20080229"), QStringLiteral("1430"));
    model.Init(Local(2008, 2, 10));
    server.m_strModel = QStringLiteral("2002");  // a video server: Record only
    model.SelectServer(&server);
    ASSERT_EQ(model.m_kinds.size(), 1u);
    EXPECT_EQ(model.m_nRecordType, Model::kKindRecord);
    EXPECT_EQ(DayIds(model, true), QList<int>{1525 + 5 + 28});
    EXPECT_TRUE(model.m_bPickerEnabled);
    EXPECT_EQ(model.m_strFirstTime, QStringLiteral("2008-02-29 14:30:00"));
    EXPECT_EQ(model.m_strLastTime, QStringLiteral("2008-02-29 14:30:00"));
    EXPECT_FALSE(model.GetStartTime());

    model.OnDayClicked(5 + 28);
    EXPECT_EQ(model.m_day[5 + 28].status, 1);
    EXPECT_EQ(model.m_strSelDate, QStringLiteral("20080229"));
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2008-02-29 00:00:00"));
    int count = 0;
    EXPECT_EQ(MarkedSlotSpan(model, &count).first, QStringLiteral("1430"));
    EXPECT_EQ(count, 1);
    const int slot = Model::SlotIndex(14, 3);
    EXPECT_EQ(Model::kFirstSlotId + slot, 1381 + 87);

    model.OnSlotClicked(slot);
    EXPECT_EQ(model.m_slot[slot].status, 1);
    EXPECT_EQ(model.m_strSelTime, QStringLiteral("1430"));
    EXPECT_EQ(model.m_wChannelMask, 0x0004);
    EXPECT_EQ(model.m_channel[2].colour, Model::kChannelSelected);
    EXPECT_EQ(model.m_channel[2].status, 1);
    EXPECT_EQ(model.m_channel[0].dbIndex, -1);
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2008-02-29 14:30:00"));
    ASSERT_TRUE(model.GetStartTime());
    EXPECT_EQ(model.m_tStart, Local(2008, 2, 29, 14, 30));

    // Channel clicks toggle; "N" clears to white; "A" selects again.
    model.OnChannelClicked(2);
    EXPECT_EQ(model.m_wChannelMask, 0);
    EXPECT_EQ(model.m_channel[2].colour, Model::kChannelFree);
    model.OnChannelClicked(0);  // no recording there
    EXPECT_EQ(model.m_wChannelMask, 0);
    model.OnAllChannels();
    EXPECT_EQ(model.m_wChannelMask, 0x0004);
    model.OnClearChannels();
    EXPECT_EQ(model.m_wChannelMask, 0);
    EXPECT_EQ(model.m_channel[2].dbIndex, 1);
    EXPECT_EQ(model.m_channel[5].dbIndex, -1);  // beyond the video server's 4 channels
    EXPECT_EQ(model.m_channel[5].colour, Model::kChannelNone);
}

// A date picked before any server is chosen is the month the first query
// shows and marks.
TEST_F(CalendarTest, DatePickedBeforeAServerIsTheMonthOfTheFirstQuery) {
    Row(1, 2, QStringLiteral("20070405"), QStringLiteral("1020"));
    server.m_strModel = QStringLiteral("4001");
    model.Init(Local(2007, 3, 1));
    model.OnDateChanged(QDate(2007, 4, 9));
    EXPECT_EQ(model.m_nShownMonth, 3);
    model.SelectServer(&server);
    EXPECT_EQ(model.m_nShownMonth, 4);
    EXPECT_EQ(DayIds(model, true), QList<int>{1525 + 0 + 4});
}

TEST_F(CalendarTest, AMonthWithoutRecordingsDisablesThePickerAndAnotherServerQueriesAgain) {
    Row(1, 2, QStringLiteral("20070305"), QStringLiteral("1020"));
    CInfoServer other;
    other.m_nIndex = 8;
    other.m_strModel = QStringLiteral("4001");
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&other);
    EXPECT_FALSE(model.m_bPickerEnabled);
    EXPECT_TRUE(DayIds(model, true).isEmpty());
    EXPECT_EQ(model.m_strFirstTime, QStringLiteral("-"));
    server.m_strModel = QStringLiteral("4001");
    model.SelectServer(&server);
    EXPECT_TRUE(model.m_bPickerEnabled);
    EXPECT_EQ(DayIds(model, true), QList<int>{1525 + 4 + 4});
    // Backups are their own kind: the record rows do not show under it.
    model.m_kinds = {{QStringLiteral("Backup"), Model::kKindBackup}};
    model.OnKindChanged(0);
    EXPECT_TRUE(DayIds(model, true).isEmpty());
}

// The walk deletes a row only when its folder is there and its file is not;
// a folder that is missing (an unmounted backup disk) keeps its rows, which
// are not shown.
TEST_F(CalendarTest, WalkDeletesOnlyRowsWhoseFolderExistsWithoutTheFile) {
    Row(1, 1, QStringLiteral("20070301"), QStringLiteral("0000"));
    Row(1, 1, QStringLiteral("20070302"), QStringLiteral("0000"), false);
    Row(1, 1, QStringLiteral("20070303"), QStringLiteral("0000"), false,
        tmp.path() + QStringLiteral("/unmounted/"));
    Row(1, 1, QStringLiteral("20070304"), QStringLiteral("0010"));
    ASSERT_EQ(Rows(), 4);
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(1);  // Backup
    EXPECT_EQ(model.m_nRecordType, Model::kKindBackup);
    EXPECT_EQ(DayIds(model, true), (QList<int>{1529, 1532}));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(kxtest::RawCount(db.path, QStringLiteral("RecordInfo"), "StartDate = '20070302'"), 0);
    EXPECT_EQ(kxtest::RawCount(db.path, QStringLiteral("RecordInfo"), "StartDate = '20070303'"), 1);
    // The first label comes from the first row read, the last from the last
    // row with a file.
    EXPECT_EQ(model.m_strFirstTime, QStringLiteral("2007-03-01 00:00:00"));
    EXPECT_EQ(model.m_strLastTime, QStringLiteral("2007-03-04 00:10:00"));
}

// Values reach the database only as bound parameters: a server index and
// kind always match exactly, and the month bounds compare as text.
TEST_F(CalendarTest, MonthQueryStaysInsideTheMonthAndTheServer) {
    Row(1, 2, QStringLiteral("20070228"), QStringLiteral("2350"));
    Row(1, 2, QStringLiteral("20070331"), QStringLiteral("2350"));
    Row(1, 2, QStringLiteral("20070401"), QStringLiteral("0000"));
    db.db.Execute(
        QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, RecordType, "
                       "StartDate, StartTime, SaveFolder, FileName) VALUES "
                       "(77, 1, 2, '20070310', '0000', '', 'x')"));
    server.m_strModel = QStringLiteral("4001");
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    EXPECT_EQ(DayIds(model, true), QList<int>{1525 + 4 + 30});
}

TEST_F(CalendarTest, ADatabaseFailureKeepsTheSheetAndMakesAFreshRecordset) {
    Row(1, 2, QStringLiteral("20070305"), QStringLiteral("1020"));
    server.m_strModel = QStringLiteral("4001");
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    ASSERT_EQ(DayIds(model, true).size(), 1);
    db.db.Execute(QStringLiteral("ALTER TABLE RecordInfo RENAME TO Gone"));
    model.OnDateChanged(QDate(2007, 3, 9));  // same month: runs the query again
    db.db.Execute(QStringLiteral("ALTER TABLE Gone RENAME TO RecordInfo"));
    model.OnDateChanged(QDate(2007, 3, 10));
    EXPECT_EQ(DayIds(model, true).size(), 1);
}

// ------------------------------------------------------------ DVR search

TEST_F(CalendarTest, DvrKindOpensTheSearchAndTheRangeFillsTheSheet) {
    model.Init(Local(2007, 1, 15));
    model.SelectServer(&server);
    ASSERT_EQ(model.m_kinds.size(), 3u);
    EXPECT_EQ(model.m_nKindItem, -1);
    EXPECT_FALSE(model.m_bPickerEnabled);
    model.OnKindChanged(0);
    EXPECT_EQ(host.log, QStringList{"open 2"});

    // The range of another server is not ours.
    CInfoServer stranger;
    stranger.m_nIndex = 99;
    model.SetRecordRange(&stranger, Local(2007, 3, 5, 10, 25), Local(2007, 4, 20, 8, 0));
    EXPECT_EQ(model.m_bDeviceSearch, 0);

    model.SetRecordRange(&server, Local(2007, 3, 5, 10, 25), Local(2007, 4, 20, 8, 0));
    EXPECT_EQ(model.m_bDeviceSearch, 1);
    EXPECT_EQ(model.m_strFirstTime, QStringLiteral("2007-03-05 10:25:00"));
    EXPECT_EQ(model.m_strLastTime, QStringLiteral("2007-04-20 08:00:00"));
    EXPECT_EQ(model.m_nShownMonth, 3);
    EXPECT_EQ(model.m_pickDate, QDate(2007, 3, 5));
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("-"));
    QList<int> march;
    for (int d = 5; d <= 31; ++d) {
        march << 1525 + 4 + d - 1;
    }
    EXPECT_EQ(DayIds(model, true), march);

    struct Case {
        QDate day;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {QDate(2007, 3, 5), 144 - 62, "1020", "2350"},  // the first day: from its slot on
        {QDate(2007, 4, 5), 144, "0000", "2350"},       // same day of month, other month
        {QDate(2007, 4, 20), 49, "0000", "0800"},       // the last day: up to its slot
        {QDate(2007, 3, 11), 144, "0000", "2350"},      // DST begins: still 144 slots
        {QDate(2007, 3, 4), 0, "", ""},                 // before the range
        {QDate(2007, 4, 21), 0, "", ""},                // after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        model.OnDateChanged(c.day);
        int count = 0;
        const auto [first, last] = MarkedSlotSpan(model, &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(first, QString::fromLatin1(c.first));
        EXPECT_EQ(last, QString::fromLatin1(c.last));
        EXPECT_EQ(model.m_strStartTime, c.day.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    }
    // April's sheet marks the 1st to the 20th.
    model.OnDateChanged(QDate(2007, 4, 1));
    QList<int> april;
    for (int d = 1; d <= 20; ++d) {
        april << 1525 + 0 + d - 1;
    }
    EXPECT_EQ(DayIds(model, true), april);
}

TEST_F(CalendarTest, RangeWithinOneDayMarksFromItsFirstSlotToTheDaysEnd) {
    EXPECT_EQ(
        Model::DvrSlots(QDate(2007, 3, 22), Local(2007, 3, 22, 9, 0), Local(2007, 3, 22, 10, 0)),
        std::make_pair(54, 143));
}

// The range's first slot starts at the range's begin exactly; any other
// slot at its own minute; Play is refused outside the range.
TEST_F(CalendarTest, StartTimeOfADvrSlot) {
    const QDateTime begin = Local(2007, 3, 5, 10, 25, 37);
    const QDateTime end = Local(2007, 3, 6, 8, 0);
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(0);
    model.SetRecordRange(&server, begin, end);
    EXPECT_FALSE(model.GetStartTime());  // no slot yet

    model.OnDayClicked(4 + 4);  // 5 March
    EXPECT_EQ(model.m_nSelDay, -1);
    model.OnSlotClicked(Model::SlotIndex(10, 2));
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2007-03-05 10:25:00"));
    EXPECT_EQ(model.m_wChannelMask, 0xFFFF);
    ASSERT_TRUE(model.GetStartTime());
    EXPECT_EQ(model.m_tStart, begin);
    EXPECT_EQ(model.m_tStart.time().second(), 37);

    model.OnSlotClicked(Model::SlotIndex(13, 5));
    EXPECT_EQ(model.m_slot[Model::SlotIndex(10, 2)].status, 0);
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2007-03-05 13:50:00"));
    ASSERT_TRUE(model.GetStartTime());
    EXPECT_EQ(model.m_tStart, Local(2007, 3, 5, 13, 50));

    // A slot before the range on its first day is not marked, so not taken.
    model.OnSlotClicked(Model::SlotIndex(10, 1));
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2007-03-05 13:50:00"));
}

TEST_F(CalendarTest, NineChannelDvrSlotSelectsChannelsOneToNine) {
    server.m_strModel = QStringLiteral("8003");
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(0);
    model.SetRecordRange(&server, Local(2007, 3, 5, 10, 25), Local(2007, 3, 9, 8, 0));
    model.OnDateChanged(QDate(2007, 3, 6));
    model.OnSlotClicked(0);
    EXPECT_EQ(model.m_wChannelMask, 0x01FF);
    EXPECT_EQ(model.m_channel[8].colour, Model::kChannelSelected);
    EXPECT_EQ(model.m_channel[9].dbIndex, -1);
}

// Stopping a DVR search: stop, channels closed, and the connection closed
// after a pause on a timer (1,000 ms for the 9-channel model); choosing the
// DVR kind again runs a waiting close first, so it cannot end the new one.
TEST_F(CalendarTest, StopDeviceSearchClosesAfterItsPause) {
    struct Case {
        const char* model;
        int ms;
    };
    for (const Case& c : {Case{"8001", 500}, Case{"8003", 1000}}) {
        SCOPED_TRACE(c.model);
        host.calls.log.clear();
        waits.clear();
        server.m_strModel = QString::fromLatin1(c.model);
        model.Init(Local(2007, 3, 1));
        model.SelectServer(&server);
        model.OnKindChanged(0);
        model.SetRecordRange(&server, Local(2007, 3, 5, 10, 25), Local(2007, 3, 9, 8, 0));
        model.StopDeviceSearch();
        EXPECT_EQ(host.calls.log, (QStringList{"stop 7", "chclose 7"}));
        EXPECT_EQ(waits, QList<int>{c.ms});
        EXPECT_EQ(model.m_bDeviceSearch, 0);
        model.StopDeviceSearch();  // nothing open: nothing sent
        EXPECT_EQ(host.calls.log.size(), 2);
        pending();
        EXPECT_EQ(host.calls.log.last(), QStringLiteral("close 7"));
    }
    // A waiting close runs before a new search opens, and only once.
    host.calls.log.clear();
    host.log.clear();
    model.SetRecordRange(&server, Local(2007, 3, 5, 10, 25), Local(2007, 3, 9, 8, 0));
    model.StopDeviceSearch();
    model.OnKindChanged(0);
    EXPECT_EQ(host.calls.log, (QStringList{"stop 7", "chclose 7", "close 7"}));
    EXPECT_EQ(host.log, QStringList{"open 2"});
    pending();
    EXPECT_EQ(host.calls.log.size(), 3);
}

TEST_F(CalendarTest, ChoosingAnotherServerEndsTheSearchAndFreesTheOldServer) {
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(0);
    server.m_byConnectMode = CONNECT_SEARCH;
    model.SetRecordRange(&server, Local(2007, 3, 5, 10, 25), Local(2007, 3, 9, 8, 0));
    CInfoServer other;
    other.m_nIndex = 3;
    other.m_strModel = QStringLiteral("8001");  // never logged in: Record only
    model.SelectServer(&other);
    EXPECT_EQ(host.calls.log, (QStringList{"stop 7", "chclose 7"}));
    EXPECT_EQ(server.m_byConnectMode, 0);
    EXPECT_EQ(model.m_kinds.size(), 1u);
    EXPECT_EQ(model.m_strFirstTime, QStringLiteral("-"));
}

TEST_F(CalendarTest, ASearchThatCannotStartIsReported) {
    host.openResult = false;
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(0);
    ASSERT_EQ(host.log.size(), 2);
    EXPECT_EQ(host.log[1], QStringLiteral("notice T188|dvr7|T177||3000"));
    EXPECT_EQ(model.m_bDeviceSearch, 0);
}

// Slot buttons at the nonexistent hour of the spring change still give a
// valid start (the same instant as 03:00 daylight time).
TEST_F(CalendarTest, SlotInTheSpringGapStartsAtAValidTime) {
    model.Init(Local(2007, 3, 1));
    model.SelectServer(&server);
    model.OnKindChanged(0);
    model.SetRecordRange(&server, Local(2007, 3, 10, 22, 0), Local(2007, 3, 12, 8, 0));
    model.OnDateChanged(QDate(2007, 3, 11));
    model.OnSlotClicked(Model::SlotIndex(2, 1));
    EXPECT_EQ(model.m_strStartTime, QStringLiteral("2007-03-11 02:10:00"));
    ASSERT_TRUE(model.GetStartTime());
    EXPECT_TRUE(model.m_tStart.isValid());
    EXPECT_EQ(model.m_tStart.toSecsSinceEpoch(), Local(2007, 3, 11, 3, 10).toSecsSinceEpoch());
}

}  // namespace
