/*
 * Drives a viewer window inside the test process: builds it on a given folder, answers its modal
 * dialogs, clicks in its server tree, and prepares or reads the files around it. A step for a
 * modal dialog must be armed before the action that opens it, since such an action returns only
 * when the dialog has closed. The waits keep the event loop running, so timers, windows and armed
 * steps go on working meanwhile.
 */
#include "main/viewer_steps.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoServerListSet.h"
#include "main/DevsimProcess.h"
#include "viewer/main/CViewerDlg.h"

namespace kxtest {

QString Bin(const char* name) {
    return qEnvironmentVariable("KX_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// Wall time, not a count of rounds: on a loaded machine a round of the
// event loop takes longer than it asks for.
bool WaitFor(const std::function<bool()>& done, int ms) {
    // The condition is tested before the first wait, so one that already holds costs no time.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

namespace {

void LookForModal(const QString& name, const std::function<void(QWidget*)>& step,
                  QDeadlineTimer deadline) {
    // Looks every 10 ms and arms itself again until the dialog is up or the deadline has passed,
    // when it gives up silently. The step runs once at most. Everything is captured by value,
    // because the caller has returned by then.
    QTimer::singleShot(10, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->objectName() == name && w->isVisible()) {
            step(w);
        } else if (!deadline.hasExpired()) {
            LookForModal(name, step, deadline);
        }
    });
}

}  // namespace

void WhenModal(const QString& name, std::function<void(QWidget*)> step, int ms) {
    LookForModal(name, step, QDeadlineTimer(ms));
}

void AnswerPasswordPrompt() {
    WhenModal(QStringLiteral("dlg_133"), [](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("ctl_1054"))->setText(QStringLiteral("pelto"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("ctl_1")), Qt::LeftButton);
    });
}

bool ShowViewer(std::unique_ptr<CViewerDlg>* dlg, const QString& folder, bool managerCall) {
    CViewerDlg::Options o;
    o.programFolder = folder + QLatin1Char('/');
    o.settingsFile = folder + QStringLiteral("/Kestrin.ini");
    o.managerCall = managerCall;
    *dlg = std::make_unique<CViewerDlg>(std::move(o));
    // On false the window is not shown, but the caller still owns it and can look at it.
    if (!(*dlg)->OnInitDialog()) {
        return false;
    }
    (*dlg)->show();
    return true;
}

bool ShowViewerLoggedIn(std::unique_ptr<CViewerDlg>* dlg, const QString& folder) {
    // Armed before the window exists, because the prompt opens on its own soon after the start.
    AnswerPasswordPrompt();
    return ShowViewer(dlg, folder) &&
           WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000);
}

bool DoubleClickServer(CViewerDlg& dlg, const QString& name) {
    auto* tree = dlg.findChild<QTreeWidget*>(QStringLiteral("ctl_1056"));
    if (tree == nullptr) {
        return false;
    }
    // The tree fills from the list once the window is up; on a busy machine
    // that can trail the password prompt.
    QList<QTreeWidgetItem*> found;
    WaitFor(
        [&] {
            // Items under a closed branch have no place on screen, so the tree is opened before a
            // position is asked for.
            tree->expandAll();
            found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
            return found.size() == 1;
        },
        30000);
    // Two servers of the same name count as a failure too, since the click could not tell them
    // apart.
    if (found.size() != 1) {
        return false;
    }
    tree->scrollToItem(found[0]);
    const QPoint at = tree->visualItemRect(found[0]).center();
    // The viewport receives the mouse of a scrolling view, and the position is relative to it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    return true;
}

int AddKnownDvr(CDaoServerListSet& servers, const QString& name, int port) {
    // AddNew opens a new record, the fields fill it and Update stores it; only then is the last
    // added index the one of this server.
    servers.AddNew();
    servers.m_GroupIndex = 1;
    servers.m_Name = name;
    servers.m_IP = QStringLiteral("127.0.0.1");
    servers.m_Port = port;
    servers.m_LoginID = QString::fromLatin1(DevsimProcess::kAccount);
    servers.m_LoginPW = QString::fromLatin1(DevsimProcess::kPassword);
    servers.m_Model = QStringLiteral("8001");
    servers.m_Right = 1;
    servers.Update();
    return static_cast<int>(servers.GetLastAddedIndex());
}

// The servers share one address and port and differ by name alone.
void AddKnownDvrs(const QString& dbPath, int port, const QStringList& names) {
    CDaoDatabase db;
    db.Open(dbPath);
    CDaoServerListSet servers(&db);
    servers.Open();
    for (const QString& name : names) {
        AddKnownDvr(servers, name, port);
    }
    servers.Close();
    db.Execute(QStringLiteral("INSERT INTO \"Group\" (\"Name\") VALUES ('DVR')"));
}

QStringList TraceLines(const QString& path, const QString& part) {
    return TraceText(path).split(QLatin1Char('\n')).filter(part);
}

QString TraceText(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives empty text, so a test can ask before the trace has been
    // written.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace kxtest
