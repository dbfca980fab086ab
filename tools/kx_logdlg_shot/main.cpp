// Draws the event log window with a few entries into a PNG, offscreen:
//   QT_QPA_PLATFORM=offscreen kx_logdlg_shot <out.png>
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QPixmap>
#include <QTemporaryDir>
#include "tools/toolargs/ToolArgs.h"

#include <cstdio>

#include "common/db/CDaoDatabase.h"
#include "common/db/CLoginPwCipher.h"
#include "common/db/CUiStringTable.h"
#include "viewer/log/CEventLog.h"
#include "viewer/log/CLogDlg.h"

// Builds a log in a temporary database, fills it through the normal Add calls and grabs the window
// that lists it. The exit code is 0 only when the PNG was written.
int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: kx_logdlg_shot <out.png>\nSaves a picture of the event log window.\n";
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Set before any widget exists, so the window is laid out with this font from the start.
    QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    QTemporaryDir dir;
    CDaoDatabase db;
    db.Open(CDaoDatabase::DefaultPath(dir.path()));
    CUiStringTable::Instance().Load(&db, CUiStringTable::kViewer);

    CEventLog log(&db, nullptr);
    QDateTime t(QDate(2026, 12, 17), QTime(9, 0, 5));
    // Each reading moves the time on by 47 seconds, starting from 09:00:05: the first gives
    // 09:00:52, the second 09:01:39. The times in the picture are therefore the same on every run.
    log.SetClock([&t] {
        t = t.addSecs(47);
        return t;
    });
    log.Add(CEventLog::kProgramStart, {}, {});
    log.Add(CEventLog::kLoginOk, QStringLiteral("본사 DVR"), {});
    log.Add(CEventLog::kLoginOk, QStringLiteral("창고 카메라"), {});
    log.Add(CEventLog::kConnectionLost, QStringLiteral("창고 카메라"), {});
    log.Add(CEventLog::kLoginOk, QStringLiteral("정문 'A' [1]"), {});

    CLogDlg dlg;
    dlg.Create(nullptr, &log);
    dlg.ShowCentered();
    // Handles the events that showing the window has queued before it is grabbed.
    app.processEvents();
    const bool saved = dlg.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    return saved ? 0 : 1;
}
