// The search window over a database of its own: the demo DVR with local
// recordings of channels 1-4 on three days of March 2007 (the calendar
// shows that month, a day, a slot and its channels chosen), the File page
// over the same recordings, and the calendar with a DVR's range.
#include "tools/kestrin_screens/search_window_shot.h"

#include "common/db/CDaoDatabase.h"
#include "outside/Servoc/CInfoServer.h"
#include "tools/kestrin_screens/file_search_shot.h"
#include "tools/searchhost/CSearchHostStandIn.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/search/CFileSearchDlg.h"
#include "viewer/search/CRecordSearchDlg.h"
#include "viewer/search/CSearchDlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Runs events for at least ms, so that what was just clicked or changed reaches the screen before
// the next step.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Lets the window settle for 200 ms first, so callers can save straight after changing a page.
bool Save(QWidget* w, const QString& out, const QString& name) {
    Settle(200);
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    const bool ok = w->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

bool ShootSearchWindow(const QString& out) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Manzor.mdb"));
    const QString bin = QCoreApplication::applicationDirPath();
    // Runs to its end before going on, since the rows below and the search host both open this
    // file.
    if (QProcess::execute(bin + QStringLiteral("/kx_mkdb"),
                          {QStringLiteral("--fresh"), QStringLiteral("--demo-server"),
                           QStringLiteral("DVR,127.0.0.1,30000,user,pw"), db}) != 0) {
        std::printf("FAILED %s/dlg_139 (no database)\n", qPrintable(out));
        return false;
    }
    const QString folder = dir.filePath(QStringLiteral("Record/"));
    // A failure here does not stop the pictures; it is carried into ok and makes the final result
    // false.
    const bool recordings = MakeDemoRecordings(folder);
    {
        // The calendar's rows: channels 1-4 in two slots of three days.
        CDaoDatabase rows;
        // Limited to this block, so this connection is gone before the host opens the same
        // database.
        rows.Open(db, false);
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.kvx")}, QDir::Files);
        int n = 0;
        for (const char* day : {"20070305", "20070312", "20070322"}) {
            for (const char* slot : {"1430", "1440"}) {
                for (int ch = 1; ch <= 4; ++ch) {
                    // Deals the files out in turn to the 3 * 2 * 4 = 24 rows; with eight files
                    // each serves three rows. With no files, qMax avoids a division by zero and
                    // value gives an empty name.
                    const QString file = files.value(n++ % qMax(1, files.size()));
                    // The channel is filled in first, then the four texts in one call, so a
                    // percent sign in the folder path is not taken for another placeholder.
                    rows.Execute(QStringLiteral("INSERT INTO RecordInfo (ServerIndex, CHIndex, "
                                                "RecordType, StartDate, StartTime, SaveFolder, "
                                                "FileName) VALUES (1, %1, 2, '%2', '%3', '%4', "
                                                "'%5')")
                                     .arg(ch)
                                     .arg(QLatin1String(day), QLatin1String(slot), folder, file));
                }
            }
        }
    }

    // Never shown; it only serves as the search window's main window. Declared before the host, it
    // is destroyed after it.
    QWidget mainWindow;
    mainWindow.resize(1024, 768);
    CSearchHostStandIn host([](const QString&) {});
    // The database is opened first; the search window is asked for only when that worked.
    if (!host.Open(db) ||
        !host.OnSearch(&mainWindow, QDateTime(QDate(2007, 3, 22), QTime(15, 0)))) {
        std::printf("FAILED %s/dlg_139 (no search window)\n", qPrintable(out));
        return false;
    }
    CSearchDlg* window = host.Window();
    window->SetMessageSink([](const QString&) {});
    CRecordSearchDlg* page = window->RecordPage();
    CInfoServer* dvr = host.Lists()->Servers().empty() ? nullptr : host.Lists()->Servers().front();
    // The server is clicked only when there are recordings and a server; otherwise the calendar
    // choices below are skipped as well.
    bool ok = recordings && dvr != nullptr && page->ClickServer(dvr);
    if (ok) {
        CRecordSearchModel& cal = page->Model();
        cal.OnKindChanged(2);  // Record
        // Turns a day of the month into a calendar cell, which depends on the weekday the month
        // starts with. The 22nd is one of the days given rows above.
        cal.OnDayClicked(CRecordSearchModel::DayIndex(cal.m_nFirstDayOfWeek, 22));
        // Hour 14 and tens of minutes 3 make the slot 14:30, matching the "1430" rows.
        cal.OnSlotClicked(CRecordSearchModel::SlotIndex(14, 3));
    }
    // Save stands before ok in each of these lines, so the picture is still taken after an earlier
    // failure.
    ok = Save(window, out, QStringLiteral("dlg_139_server")) && ok;
    ok = Save(page, out, QStringLiteral("dlg_390")) && ok;

    // The same DVR searched on the device: its range from 5 March 10:25 to
    // 20 April 08:00, the first day and its first slot chosen.
    if (dvr != nullptr) {
        CRecordSearchModel& cal = page->Model();
        cal.OnKindChanged(0);
        cal.SetRecordRange(dvr, QDateTime(QDate(2007, 3, 5), QTime(10, 25)),
                           QDateTime(QDate(2007, 4, 20), QTime(8, 0)));
        // The first weekday is read again here, after the range is set, because a different month
        // would move the cells.
        cal.OnDayClicked(CRecordSearchModel::DayIndex(cal.m_nFirstDayOfWeek, 5));
        // The range starts at 10:25, which lies in the slot from 10:20: hour 10, tens of minutes
        // 2.
        cal.OnSlotClicked(CRecordSearchModel::SlotIndex(10, 2));
        ok = Save(page, out, QStringLiteral("dlg_390_dvr")) && ok;
    }

    window->OnFilePage();
    // SelectFolder stands first so that it runs even when ok is already false.
    ok = window->FilePage()->SelectFolder(folder) && ok;
    QTableWidget* list = window->FilePage()->List();
    for (int row : {0, 3}) {
        // A shorter list has no item at this row, and item would return null.
        if (row < list->rowCount()) {
            list->item(row, 0)->setCheckState(Qt::Checked);
            // Waits a little longer than one tick of the page, so its timer can run after each
            // check mark before the next is set.
            Settle(CFileSearchDlg::kTickMs + 30);
        }
    }
    ok = Save(window, out, QStringLiteral("dlg_139_file")) && ok;
    return ok;
}
