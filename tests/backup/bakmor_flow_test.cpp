// Bakmor's dialog driven by notices as Servoc and Bakvoc would post them:
// start-up, the server list and channel buttons, the range, the checks of
// Start, progress, finished files, ends, and the mended cases (Stop and
// Pause only for the shown server's own copy, a close or a range that
// concerns another session, text 9 only once copying started).
#include "bakmor_rig.h"

#include "common/db/CDaoRecordInfoSet.h"
#include "outside/Bakvoc/CKVXBackWnd.h"
#include "uictrl/CButtonCol.h"
#include "uictrl/CKCBusyProgressCtrl.h"
#include "uictrl/CXSBrowseFolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace backuptest {
namespace {

// Takes the time as local time on 1 March 2024 and returns epoch seconds, so subtracting two
// results gives a length in seconds: At(9, 30) - At(9, 10) is 1200.
std::int64_t At(int h, int m) {
    return QDateTime(QDate(2024, 3, 1), QTime(h, m, 0)).toSecsSinceEpoch();
}

// Finds the button by its object name, "ctl_" plus the control id. A control that isn't found
// counts as disabled, so a true result proves both that it exists and that it can be pressed.
bool Enabled(const CBackupDlg& dlg, int id) {
    auto* b = dlg.findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id));
    return b != nullptr && b->isEnabled();
}

// Channel numbers start at 1 and map to ids from 1574, so channel 9 is ctl_1582. The result is
// null when no such button exists, and the callers use it unchecked.
CButtonCol* Channel(const CBackupDlg& dlg, int n) {
    return dlg.findChild<CButtonCol*>(QStringLiteral("ctl_%1").arg(1573 + n));
}

TEST(BakmorDialog, StartUpListsTheDvrsOnlyAndMakesTheDefaultFolder) {
    BakmorRig rig;
    auto* list = rig.dlg->findChild<QTreeWidget*>(QStringLiteral("ctl_1087"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const char* names[] = {"DVR A", "DVR Nine", "DVR Guest", "DVR New"};
    const char* rights[] = {"ADMIN", "ADMIN", "GUEST", "확인 전"};
    // The rows are compared by position, so this also fixes the order in which the servers are
    // listed.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(0), QString::fromUtf8(names[i]));
        EXPECT_EQ(list->topLevelItem(i)->text(1), QString::fromUtf8(rights[i]));
    }
    EXPECT_EQ(rig.dlg->windowTitle(), QStringLiteral("Bakmor"));
    EXPECT_EQ(rig.dlg->objectName(), QStringLiteral("dlg_102"));
    EXPECT_EQ(rig.dlg->m_strBackupFolder, rig.folder + "Backup");
    EXPECT_TRUE(QDir(rig.folder + "Backup").exists());
    // The default folder is created on disk and also written to the settings, so the dialog, the
    // disk and the settings agree from the start.
    EXPECT_EQ(rig.settings->BackupFolder(), rig.folder + "Backup");
    // Nothing is shown until a row is clicked: Get info does nothing.
    rig.dlg->OnGetInfo();
    EXPECT_TRUE(rig.dlg->m_sessions.empty());
    EXPECT_EQ(rig.dlg->m_nSelected, -1);
}

TEST(BakmorDialog, OnlyAnAdministratorsDvrOffersGetInfo) {
    BakmorRig rig;
    struct Row {
        const char* name;
        bool getInfo;
    };
    for (const Row& r : {Row{"DVR A", true}, Row{"DVR Guest", false}, Row{"DVR New", false}}) {
        rig.dlg->OnClickServerList(rig.Item(r.name));
        EXPECT_EQ(Enabled(*rig.dlg, 1004), r.getInfo) << r.name;
        // Button 3 stays off even for the administrator's DVR, because choosing a row opens no
        // session and no recorded range is known yet.
        EXPECT_FALSE(Enabled(*rig.dlg, 3)) << r.name;
        EXPECT_EQ(rig.dlg->StatusText(), rig.dlg->m_texts.value(24)) << r.name;
    }
}

TEST(BakmorDialog, EscAndEnterNeverCloseTheDialog) {
    BakmorRig rig;
    // The dialog must be shown first, or the visibility check at the end would fail whatever the
    // keys did.
    rig.dlg->show();
    QTest::keyClick(rig.dlg.get(), Qt::Key_Escape);
    QTest::keyClick(rig.dlg.get(), Qt::Key_Return);
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are sent.
    QTest::keyClick(rig.dlg.get(), Qt::Key_Enter);
    EXPECT_TRUE(rig.dlg->isVisible());
}

TEST(BakmorRange, RangesThatSayNothingOrCannotBeChangeNothing) {
    BakmorRig rig;
    rig.GetInfo("DVR A");
    CInfoServer* a = rig.Server("DVR A");
    RECRANGE_DATA zero;
    RECRANGE_DATA badMonth = MorningRange();
    badMonth.wBeginMonth = 13;
    // Moving the end hour from 10 to 8 makes the range run from 09:00 to 08:30, with each field
    // still valid on its own.
    RECRANGE_DATA backwards = MorningRange();
    backwards.wEndHour = 8;
    RECRANGE_DATA badMinute = MorningRange();
    badMinute.wEndMinute = 60;
    // All four bad ranges go to the same session before the good one, so the good one being
    // accepted afterwards also shows that a rejected range leaves nothing behind that blocks the
    // next.
    for (const RECRANGE_DATA& r : {zero, badMonth, backwards, badMinute}) {
        rig.SendRange(a, r);
        EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bConnected);
        EXPECT_FALSE(Enabled(*rig.dlg, 3));
        EXPECT_FALSE(rig.dlg->m_bHasSession);
    }
    rig.SendRange(a, MorningRange());
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bConnected);
    EXPECT_TRUE(Enabled(*rig.dlg, 3));
    EXPECT_EQ(rig.dlg->RangeText(false), QStringLiteral("2024-03-01 09:00:00"));
    EXPECT_EQ(rig.dlg->RangeText(true), QStringLiteral("2024-03-01 10:30:00"));
    EXPECT_EQ(rig.dlg->StatusText(), rig.dlg->m_texts.value(22));
    // An accepted range selects each channel the model has, one bit per channel with channel 1 in
    // the lowest bit: sixteen channels give 0xFFFF, nine give 0x01FF.
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0xFFFF);
    EXPECT_EQ(rig.dlg->PickedBegin(), At(9, 0));
    EXPECT_EQ(rig.dlg->PickedEnd(), At(10, 30));
}

TEST(BakmorRange, ANineChannelDvrOffersNineChannels) {
    BakmorRig rig;
    rig.GetInfo("DVR Nine");
    rig.SendRange(rig.Server("DVR Nine"), MorningRange());
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0x01FF);
    rig.dlg->OnChannelNone();
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0);
    rig.dlg->OnChannelButton(1573 + 10);  // channel 10: not on this model
    // The mask was emptied just before, so a bit set by the press on channel 10 would show here.
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0);
    EXPECT_EQ(Channel(*rig.dlg, 10)->GetDBIndex(), -1);
    rig.dlg->OnChannelButton(1573 + 9);
    // Channel n is bit n - 1, so channel 9 alone is 1 << 8, which is 0x0100. The button's
    // background colour follows the bit, and a second press clears both.
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0x0100);
    EXPECT_EQ(Channel(*rig.dlg, 9)->GetColBkg(), 0x20DF20u);
    EXPECT_EQ(Channel(*rig.dlg, 9)->GetStatus(), 1);
    rig.dlg->OnChannelButton(1573 + 9);
    EXPECT_EQ(rig.dlg->m_wChannelMask, 0);
    EXPECT_EQ(Channel(*rig.dlg, 9)->GetColBkg(), 0xFFFFFFu);
}

TEST(BakmorRange, ARangeForAnotherServerLeavesTheShownOneAlone) {
    BakmorRig rig;
    rig.GetInfo("DVR Nine");
    rig.GetInfo("DVR A");  // shown now
    rig.SendRange(rig.Server("DVR Nine"), MorningRange());
    // Sessions are numbered in the order Get info was used, so index 0 is DVR Nine although DVR A
    // is the one shown. The range is stored with its own session and reaches the controls once
    // that server is clicked.
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bConnected);
    EXPECT_FALSE(Enabled(*rig.dlg, 3));
    EXPECT_TRUE(rig.dlg->RangeText(false).isEmpty());
    rig.dlg->OnClickServerList(rig.Item("DVR Nine"));
    EXPECT_TRUE(Enabled(*rig.dlg, 3));
    EXPECT_EQ(rig.dlg->RangeText(false), QStringLiteral("2024-03-01 09:00:00"));
}

// One attempt to start: the picked times in epoch seconds, and in text the index into m_texts of
// the message that should refuse it.
struct StartCase {
    const char* what;
    bool noChannels;
    std::int64_t begin;
    std::int64_t end;
    int text;  // -1: "Channel not selected.", 0: accepted
};

// MorningRange runs from 09:00 to 10:30, so 08:59 and 10:31 each miss it by one minute, while a
// begin of exactly 09:00 is inside. Each refusal gives one message and leaves the dialog not
// running.
TEST(BakmorStart, TheChecksBeforeARequestGoesOut) {
    const StartCase cases[] = {
        {"no channel chosen", true, At(9, 10), At(9, 20), -1},
        {"begin equal to end", false, At(9, 10), At(9, 10), 14},
        {"begin after end", false, At(9, 20), At(9, 10), 14},
        {"a minute before the recorded range", false, At(8, 59), At(9, 20), 5},
        {"past the recorded range", false, At(9, 10), At(10, 31), 5},
        {"the recorded range's own begin", false, At(9, 0), At(9, 20), 0},
    };
    for (const StartCase& c : cases) {
        // Each case needs a fresh dialog, because an accepted start leaves m_bBackupRunning set
        // and would hold back the cases after it.
        BakmorRig rig;
        rig.GetInfo("DVR A");
        rig.SendRange(rig.Server("DVR A"), MorningRange());
        if (c.noChannels) {
            rig.dlg->OnChannelNone();
        }
        rig.dlg->SetPickers(c.begin, c.end);
        rig.dlg->OnBackupStart();
        if (c.text == 0) {
            EXPECT_TRUE(rig.messages.empty()) << c.what;
            // m_bBackupRunning is set as soon as the request goes out, before the device has
            // replied. The session's own m_bRunning waits for the reply, as StartRunning and the
            // login test below show.
            EXPECT_TRUE(rig.dlg->m_bBackupRunning) << c.what;
            EXPECT_EQ(rig.dlg->m_sessions[0]->m_nDuration, c.end - c.begin) << c.what;
            EXPECT_FALSE(Enabled(*rig.dlg, 1004)) << c.what;
            // While a copy is under way the channel buttons are taken out of use by a database
            // index of -1, the same value that marks a channel the model does not have.
            for (int n = 1; n <= 16; ++n) {
                EXPECT_EQ(Channel(*rig.dlg, n)->GetDBIndex(), -1) << c.what << n;
            }
            continue;
        }
        ASSERT_EQ(rig.messages.size(), 1u) << c.what;
        EXPECT_EQ(rig.messages[0], c.text == -1 ? QStringLiteral("Channel not selected.")
                                                : rig.dlg->m_texts.value(c.text))
            << c.what;
        EXPECT_FALSE(rig.dlg->m_bBackupRunning) << c.what;
    }
}

// A server whose backup was accepted and runs.
void StartRunning(BakmorRig& rig, const char* name) {
    // The order matters: the session must exist before a range can be stored, and the range must
    // be known before Start accepts the picked times. The picked span is 1200 seconds, and the
    // percentages in the tests below are worked out from it.
    rig.GetInfo(name);
    rig.SendRange(rig.Server(name), MorningRange());
    rig.dlg->SetPickers(At(9, 10), At(9, 30));
    rig.dlg->OnBackupStart();
    // Reply code 0 means accepted and turns the request into a running copy; code 1 is a refusal.
    rig.Send(WM_SERVER_BACKUP_REPLY, rig.Server(name), 0);
}

TEST(BakmorFlow, TheFirstProgressIsTheBaseAndThePercentStaysWithinLimits) {
    BakmorRig rig;
    StartRunning(rig, "DVR A");
    EXPECT_EQ(rig.dlg->StatusText(), rig.dlg->m_texts.value(9));
    struct Step {
        std::int64_t position;
        const char* status;
    };
    // The first position, 60 seconds in, becomes the zero point and shows no percentage. Then (660
    // - 60) / 1200 gives 50 % and (1260 - 60) / 1200 gives 100 %. A position far past the end
    // stays at 100 %, and one before the base stays at 0 %.
    const Step steps[] = {
        {At(9, 10) + 60, ""},        {At(9, 10) + 660, "50 %"}, {At(9, 10) + 1260, "100 %"},
        {At(9, 10) + 5000, "100 %"}, {At(9, 10) - 300, "0 %"},
    };
    // The label still holds text 9 from the accepted reply. Clearing it lets the empty status of
    // the first step show that the first notice writes nothing.
    rig.dlg->findChild<QLabel*>(QStringLiteral("ctl_1009"))->clear();
    for (const Step& s : steps) {
        platform::SendNotice(rig.dlg.get(), WM_BACKUP_PROGRESS, 1, s.position);
        EXPECT_EQ(rig.dlg->StatusText(), QString::fromUtf8(s.status)) << s.position;
    }
    // The last step went back before the base, yet the base keeps the first position received.
    EXPECT_EQ(rig.dlg->m_sessions[0]->m_nFirstPos, At(9, 10) + 60);
    // Another server's index moves nothing.
    platform::SendNotice(rig.dlg.get(), WM_BACKUP_PROGRESS, 99, At(9, 10) + 660);
    EXPECT_EQ(rig.dlg->StatusText(), QStringLiteral("0 %"));
}

// The device's last progress report comes before its last pictures: the
// end of a copy sent whole (code 2) is what fills the bar; any other end
// does not claim it.
TEST(BakmorFlow, AFinishedCopyShowsAFullBarAndOneHundredPercent) {
    for (const int code : {2, 3, 1}) {
        BakmorRig rig;
        StartRunning(rig, "DVR A");
        auto* bar = rig.dlg->findChild<CKCBusyProgressCtrl*>(QStringLiteral("ctl_1006"));
        ASSERT_NE(bar, nullptr);
        platform::SendNotice(rig.dlg.get(), WM_BACKUP_PROGRESS, 1, At(9, 10) + 30);
        platform::SendNotice(rig.dlg.get(), WM_BACKUP_PROGRESS, 1, At(9, 30) - 1);
        // The base is 30 seconds in and the last report 1199 seconds in, so (1199 - 30) / 1200 is
        // 97.4 %, cut to 97. Progress alone therefore cannot bring this copy to 100 %.
        EXPECT_EQ(rig.dlg->StatusText(), QStringLiteral("97 %"));
        rig.Send(WM_SERVER_BACKUP_END, rig.Server("DVR A"), code);
        int lower = 0;
        int upper = 0;
        bar->GetRange(lower, upper);
        // The bar's upper limit is the picked span in seconds and survives the end of the copy,
        // whatever the code.
        EXPECT_EQ(upper, 1200) << code;
        if (code == 2) {
            EXPECT_EQ(bar->GetCurPos(), upper);
            EXPECT_EQ(rig.dlg->StatusText(), QStringLiteral("100 %"));
            ASSERT_EQ(rig.messages.size(), 1u);
            EXPECT_EQ(rig.messages[0], QStringLiteral("DVR A : ") + rig.dlg->m_texts.value(25));
        } else {
            // Codes 3 and 1 empty the bar and put back the text for a server without a session, so
            // a copy that ended early does not leave 97 % standing.
            EXPECT_EQ(bar->GetCurPos(), 0) << code;
            EXPECT_EQ(rig.dlg->StatusText(), rig.dlg->m_texts.value(24)) << code;
        }
    }
}

TEST(BakmorFlow, AReplyWithoutALoginIsNotShownAsACopy) {
    BakmorRig rig;
    rig.GetInfo("DVR A");
    rig.SendRange(rig.Server("DVR A"), MorningRange());
    rig.dlg->SetPickers(At(9, 10), At(9, 30));
    rig.dlg->OnBackupStart();
    // The login is cleared between the request and its reply, so the accepting code 0 arrives for
    // a server that is no longer logged in and must not set m_bRunning.
    rig.Server("DVR A")->m_byLogin = 0;
    rig.Send(WM_SERVER_BACKUP_REPLY, rig.Server("DVR A"), 0);
    EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bRunning);
    EXPECT_EQ(rig.dlg->StatusText(), rig.dlg->m_texts.value(7));
    // A refusal only says so.
    rig.Send(WM_SERVER_BACKUP_REPLY, rig.Server("DVR A"), 1);
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0], rig.dlg->m_texts.value(21));
}

TEST(BakmorFlow, EndCodesAndLoginFailuresNameTheirTexts) {
    struct Code {
        int code;
        int text;  // -1: no message, 0: empty text
    };
    // Codes 0 and 1 end the copy silently, 2 to 6 map to texts 25 to 29, and the unlisted 7 still
    // gives a message, made of the server's name and an empty text. Each code stops the copy and
    // releases the session.
    for (const Code& c : {Code{0, -1}, Code{1, -1}, Code{2, 25}, Code{3, 26}, Code{4, 27},
                          Code{5, 28}, Code{6, 29}, Code{7, 0}}) {
        BakmorRig rig;
        StartRunning(rig, "DVR A");
        rig.Send(WM_SERVER_BACKUP_END, rig.Server("DVR A"), c.code);
        EXPECT_FALSE(rig.dlg->m_bBackupRunning) << c.code;
        EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bRunning) << c.code;
        EXPECT_EQ(rig.Server("DVR A")->m_nSession, -1) << c.code;
        if (c.text == -1) {
            EXPECT_TRUE(rig.messages.empty()) << c.code;
        } else {
            ASSERT_EQ(rig.messages.size(), 1u) << c.code;
            EXPECT_EQ(rig.messages[0], QStringLiteral("DVR A : ") +
                                           (c.text ? rig.dlg->m_texts.value(c.text) : QString()))
                << c.code;
        }
    }
    // The login failure codes are single bits, but they are matched as whole values: 3, which is 1
    // and 2 together, gives neither text 16 nor 17 but an empty one.
    for (const Code& c :
         {Code{1, 16}, Code{2, 17}, Code{4, 18}, Code{8, 19}, Code{16, 20}, Code{3, 0}}) {
        BakmorRig rig;
        rig.GetInfo("DVR A");
        rig.Send(WM_SERVER_LOGIN_FAIL, rig.Server("DVR A"), c.code);
        EXPECT_EQ(rig.Server("DVR A")->m_nSession, -1);
        ASSERT_EQ(rig.messages.size(), 1u) << c.code;
        EXPECT_EQ(rig.messages[0], QStringLiteral("DVR A : ") +
                                       (c.text ? rig.dlg->m_texts.value(c.text) : QString()))
            << c.code;
    }
}

// DVR A holds session 0 and DVR Nine session 1. Stop and Pause go by the server shown, while Start
// also looks at whether any copy runs in the dialog.
TEST(BakmorMend, StopAndPauseActOnlyOnTheShownServersOwnCopy) {
    BakmorRig rig;
    StartRunning(rig, "DVR A");
    rig.GetInfo("DVR Nine");  // shown, no copy of its own
    rig.SendRange(rig.Server("DVR Nine"), MorningRange());
    rig.dlg->OnBackupStop();
    rig.dlg->OnBackupPause();
    EXPECT_TRUE(rig.dlg->m_bBackupRunning);
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bRunning);
    EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bPaused);
    EXPECT_FALSE(rig.dlg->m_sessions[1]->m_bPaused);
    // Start is still held back while another server copies.
    rig.dlg->SetPickers(At(9, 10), At(9, 20));
    rig.dlg->OnBackupStart();
    // The picked times lie inside DVR Nine's range, so the running copy is what holds Start back;
    // a duration still at 0 shows that no request was prepared.
    EXPECT_EQ(rig.dlg->m_sessions[1]->m_nDuration, 0);

    rig.dlg->OnClickServerList(rig.Item("DVR A"));
    rig.dlg->OnBackupPause();
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bPaused);
    // On a paused copy Start continues the same session instead of beginning a new one.
    rig.dlg->OnBackupStart();  // resumes
    EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bPaused);
}

// For a close notice the last argument of Send is the session index: 0 is DVR A's running copy, 1
// is DVR Nine's idle connection.
TEST(BakmorMend, AnotherSessionsCloseOrRangeLeavesTheRunningCopyAlone) {
    BakmorRig rig;
    StartRunning(rig, "DVR A");
    rig.GetInfo("DVR Nine");
    // The idle server's connection closes: the copy of DVR A still runs.
    rig.Send(WM_SERVER_CLOSED, rig.Server("DVR Nine"), 1);
    EXPECT_TRUE(rig.dlg->m_bBackupRunning);
    EXPECT_EQ(rig.Server("DVR Nine")->m_nSession, -1);
    // A notice naming a session index outside the table is ignored.
    rig.Send(WM_SERVER_CLOSED, rig.Server("DVR A"), 7);
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bRunning);
    // A second range for the running copy changes nothing.
    RECRANGE_DATA later = MorningRange();
    // The new range would begin at 09:40. The session keeping 09:00 shows that a range arriving
    // during a copy is dropped whole.
    later.wBeginHour = 9;
    later.wBeginMinute = 40;
    rig.SendRange(rig.Server("DVR A"), later);
    EXPECT_TRUE(rig.dlg->m_sessions[0]->m_bRunning);
    EXPECT_EQ(rig.dlg->m_sessions[0]->m_tRangeBegin, At(9, 0));
    // Its own close ends it.
    rig.Send(WM_SERVER_CLOSED, rig.Server("DVR A"), 0);
    EXPECT_FALSE(rig.dlg->m_bBackupRunning);
    EXPECT_FALSE(rig.dlg->m_sessions[0]->m_bRunning);
}

TEST(BakmorFlow, AFinishedFileGetsOneRowWhateverItsTexts) {
    BakmorRig rig;
    StartRunning(rig, "DVR A");
    // Windows are indexed from 0, so Window(2) is the one for channel 3. Its fields are filled by
    // hand here, as they would stand when a file is finished.
    CKVXBackWnd* wnd = rig.dlg->m_sessions[0]->Window(2);
    ASSERT_NE(wnd, nullptr);
    wnd->m_nServerIndex = 1;
    wnd->m_nChannel = 3;
    wnd->m_strStartDate = QStringLiteral("20240301");
    wnd->m_strStartTime = QStringLiteral("09'1'0");  // a quote goes in as text
    wnd->m_strRecordData = QStringLiteral("00");
    wnd->m_strIsEvent = QStringLiteral("00000");
    wnd->m_strRecordPath = rig.folder + "Backup/DVR A CH03 24-03-01 09-10 Backup.kvx";
    // The same file is reported twice, and the single row counted below shows that a repeated
    // notice adds no second one.
    for (int i = 0; i < 2; ++i) {
        platform::SendNotice(rig.dlg.get(), WM_BACKUP_FILE_DONE,
                             reinterpret_cast<platform::WPARAM>(wnd), 3);
    }
    // A window that is not one of the dialog's is not read.
    platform::SendNotice(rig.dlg.get(), WM_BACKUP_FILE_DONE, 12345, 3);
    EXPECT_TRUE(rig.messages.empty());
    CDaoDatabase db;
    db.Open(CDaoDatabase::DefaultPath(rig.folder));
    CDaoRecordInfoSet rs(&db);
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 1);
    rs.MoveFirst();
    EXPECT_EQ(rs.m_ServerIndex, 1);
    EXPECT_EQ(rs.m_CHIndex, 3);
    EXPECT_EQ(rs.m_RecordType, 1);
    EXPECT_EQ(rs.m_StartTime, QStringLiteral("09'1'0"));
    // The record path is split after its last slash: the folder keeps the slash, so folder and
    // file name joined give the full path again.
    EXPECT_EQ(rs.m_SaveFolder, rig.folder + "Backup/");
    EXPECT_EQ(rs.m_FileName, QStringLiteral("DVR A CH03 24-03-01 09-10 Backup.kvx"));
}

// Another program holds the table longer than the wait: the rows of the
// files finished meanwhile are kept, the error is said once, and the rows go
// in once the table is free again (here at the keep-alive).
TEST(BakmorFlow, RowsTheTableCouldNotTakeAreAddedLater) {
    BakmorRig rig;
    StartRunning(rig, "DVR A");
    CDaoDatabase other;
    other.Open(CDaoDatabase::DefaultPath(rig.folder));
    other.BeginTrans();  // the write lock, held
    for (int ch : {1, 3}) {
        // Each channel has a window of its own, so the two notices stand for two different files,
        // and both rows have to wait for the table.
        CKVXBackWnd* wnd = rig.dlg->m_sessions[0]->Window(ch - 1);
        ASSERT_NE(wnd, nullptr);
        wnd->m_nServerIndex = 1;
        wnd->m_nChannel = ch;
        wnd->m_strStartDate = QStringLiteral("20240301");
        wnd->m_strStartTime = QStringLiteral("0910");
        wnd->m_strRecordData = QStringLiteral("00");
        wnd->m_strIsEvent = QStringLiteral("00000");
        wnd->m_strRecordPath =
            rig.folder + QStringLiteral("Backup/DVR A CH0%1 24-03-01 09-10 Backup.kvx").arg(ch);
        platform::SendNotice(rig.dlg.get(), WM_BACKUP_FILE_DONE,
                             reinterpret_cast<platform::WPARAM>(wnd), ch);
    }
    // Two files failed to get their rows, but the user is told once.
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_TRUE(rig.messages[0].startsWith(QStringLiteral("RecordInfo table open error : \n")));
    // Rolling back frees the lock and stores nothing from this connection, so the two rows found
    // below can come only from the dialog.
    other.Rollback();
    // Called directly so the test need not wait for a timer; it is the moment at which the dialog
    // tries the kept rows again.
    rig.dlg->OnKeepAlive();
    CDaoRecordInfoSet rs(&other);
    rs.m_strSort = QStringLiteral("[CHIndex]");
    rs.Open();
    ASSERT_EQ(rs.GetRecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.m_CHIndex, 1);
    rs.MoveNext();
    EXPECT_EQ(rs.m_CHIndex, 3);
    EXPECT_EQ(rig.messages.size(), 1u);
}

TEST(BakmorDialog, TheSameFolderAgainWritesNothing) {
    BakmorRig rig;
    const QString other = rig.dir.path() + "/elsewhere";
    QString answer = rig.dlg->m_strBackupFolder;
    // The runner answers in place of the folder picker. It holds answer by reference, so changing
    // the variable later changes what the next press of the button returns.
    CXSBrowseFolder::SetRunner([&answer](QWidget*, const QString&, const QString&, std::uint32_t) {
        return CXSBrowseFolder::Answer{true, answer};
    });
    // With the stored value removed, a write of even the same folder would bring the key back,
    // which makes a needless write visible.
    rig.settings->Remove(QStringLiteral("BackupFolder"));
    rig.dlg->OnFolderButton();
    EXPECT_FALSE(rig.settings->Contains(QStringLiteral("BackupFolder")));
    answer = other;
    rig.dlg->OnFolderButton();
    EXPECT_EQ(rig.settings->BackupFolder(), other);
    EXPECT_EQ(rig.dlg->m_strBackupFolder, other);
    // The runner is static and outlives this test, while the answer it refers to does not, so it
    // must be taken out before the function returns.
    CXSBrowseFolder::SetRunner(nullptr);
}

}  // namespace
}  // namespace backuptest
