// sessionhost --db FILE [--connect INDEX]... [--seconds N] [--screenshot PNG]
//             [--keep-alive-ms N] [--login-timeout-ms N]
//
// The viewer's server connections without the rest of the main window: the
// five sessions over the ServerList rows of FILE, each with its 16 live
// tiles, the current tab's tiles shown in its split (4 x 4 for 16
// channels) and released from their pause as the layout does. Not a
// program of the suite; a tool for tests and demos.
//
// Lines on stdin: "connect I" and "disconnect I" (I a ServerList Index),
// "click I" and "dblclick I" (a click on the server's item in the server
// tree, which is not shown), "tab T" (0-4), "stats" (threads and open
// descriptors of the process, once Qt's idle pooled threads are let go),
// "shot PNG" (a screenshot now), "quit". Output, one line each:
//   notice NAME server=I tab=T lparam=0xH   every Servoc notice, as it arrives
//   shown TITLE | L1 | L2 | L3               every timed notice
//   log TYPE NAME BODY                       every event log call
//   tabtext T TEXT, tab T, indicator P S     tab texts, tab changes, event lights
//   image I N                                a server's tree image after a login
//   stats threads=N fds=M
//   closed                                   at the end, once every thread is joined
// The screenshot is taken at the end, before the connections close.
//
// Only servers at 127.0.0.1 are connected. Settings and the key of device
// passwords come from a temporary profile (KX_LOGINPW_KEY_FILE names
// another key file), never from the user's.
//
// Exit codes: 0 done, 1 the database could not be opened, 64 bad arguments.
#include "common/CChannelInfo.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/settings.h"
#include "tools/hostprofile/CHostProfile.h"
#include "tools/sessionhost/SessionHostShell.h"
#include "tools/toolargs/ToolArgs.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CSessionLiveWindowFactory.h"
#include "viewer/session/CViewerConnections.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

namespace {

constexpr char kLoopback[] = "127.0.0.1";

struct Options {
    QString db;
    QList<int> connect;
    int seconds = -1;
    QString screenshot;
    int keepAliveMs = CViewerConnections::kKeepAliveMs;
    int loginTimeoutMs = 10000;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (name == QLatin1String("--db")) {
            o.db = value;
        } else if (name == QLatin1String("--screenshot")) {
            o.screenshot = value;
        } else if (name == QLatin1String("--connect")) {
            o.connect.push_back(value.toInt(&ok));
        } else if (name == QLatin1String("--seconds")) {
            o.seconds = value.toInt(&ok);
            ok = ok && o.seconds >= 0;
        } else if (name == QLatin1String("--keep-alive-ms")) {
            o.keepAliveMs = value.toInt(&ok);
            ok = ok && o.keepAliveMs > 0;
        } else if (name == QLatin1String("--login-timeout-ms")) {
            o.loginTimeoutMs = value.toInt(&ok);
            ok = ok && o.loginTimeoutMs > 0;
        } else {
            return std::nullopt;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (o.db.isEmpty()) {
        return std::nullopt;
    }
    return o;
}

int CountEntries(const char* folder) {
    return static_cast<int>(QDir(QString::fromLatin1(folder))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
}

// Whether every address the server would be reached at is the loopback: a
// virtual server's real servers, another server itself.
bool IsLoopbackOnly(const CInfoServer& server) {
    if (server.m_byType != 1) {
        return server.GetServerIP() == QLatin1String(kLoopback);
    }
    for (void* p : server.m_pChannel) {
        const auto* record = static_cast<const CChannelInfo*>(p);
        if (record != nullptr && record->m_bUse && record->m_pRealServer != nullptr &&
            record->m_pRealServer->GetServerIP() != QLatin1String(kLoopback)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: sessionhost --db FILE [--connect INDEX]... [--seconds N] [--screenshot PNG]\n"
        "                   [--keep-alive-ms N] [--login-timeout-ms N]\n"
        "Connection sessions of the viewer on the servers of a database.\n";
    if (const int exit = toolargs::Check(argc, argv,
                                         {{"--db", true},
                                          {"--connect", true},
                                          {"--seconds", true},
                                          {"--screenshot", true},
                                          {"--keep-alive-ms", true},
                                          {"--login-timeout-ms", true}},
                                         kUsage);
        exit >= 0) {
        return exit;
    }
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    CHostProfile profile;
    if (!profile.IsValid()) {
        std::fprintf(stderr, "sessionhost: cannot make a temporary profile\n");
        return 1;
    }
    QApplication app(argc, argv);
    profile.KeepLoginKeyInside();
    kxdb::SetMessageSink(
        [](const QString& text) { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); });
    if (!QFileInfo(options->db).isFile()) {
        std::fprintf(stderr, "sessionhost: no database at %s\n", qUtf8Printable(options->db));
        return 1;
    }
    const QString programFolder = profile.Path() + QLatin1Char('/');
    const QString settingsFile = profile.FilePath(QStringLiteral("Kestrin.ini"));
    platform::Settings settings(settingsFile);

    {
        CDaoDatabase db;
        try {
            db.Open(options->db, /*bCreateIfMissing=*/false);
        } catch (const CDaoException& e) {
            kxdb::ShowDbMessage(
                kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax));
            return 1;
        }
        try {
            CUiStringTable::Instance().Load(&db, CUiStringTable::kViewer);
        } catch (const CDaoException& e) {
            kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kDataFileError, e));
        }
        CDeviceLists lists(&db);
        lists.LoadAll();
        for (CInfoServer* server : lists.Servers()) {
            server->SetLinkTimings(options->loginTimeoutMs, 2000, 5000);
        }

        QWidget view;
        view.setWindowTitle(QStringLiteral("sessionhost"));
        view.setFixedSize(SessionHostShell::kCellWidth * 4, SessionHostShell::kCellHeight * 4);
        view.setStyleSheet(QStringLiteral("background: black"));
        SessionHostShell shell(&view);
        // The server tree is not shown; it carries the items a click names.
        CServerTree tree;
        tree.Fill(lists);
        shell.SetTree(&tree);
        CSessionLiveWindowFactory windows(&view, settingsFile);
        std::recursive_mutex lock;

        CViewerConnections::Parts parts;
        parts.shell = &shell;
        parts.lists = &lists;
        parts.tree = &tree;
        parts.database = &db;
        parts.lock = &lock;
        parts.settings = &settings;
        parts.windows = &windows;
        parts.programFolder = programFolder;
        parts.keepAliveMs = options->keepAliveMs;
        parts.log = [](int type, const QString& source, const QString& body) {
            SessionHostShell::Print(QStringLiteral("log %1 %2 %3").arg(type).arg(source, body));
        };
        auto conn = std::make_unique<CViewerConnections>(std::move(parts));
        shell.Attach(conn.get());
        view.show();

        auto connect = [&](int index) {
            CInfoServer* server = lists.FindServer(index);
            if (server == nullptr) {
                SessionHostShell::Print(QStringLiteral("error no server %1").arg(index));
                return;
            }
            if (!IsLoopbackOnly(*server)) {
                SessionHostShell::Print(QStringLiteral("error not loopback %1").arg(index));
                return;
            }
            conn->Connect(server);
        };
        auto disconnect = [&](int index) {
            CInfoServer* server = lists.FindServer(index);
            if (server != nullptr) {
                conn->Disconnect(server);
            }
        };

        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);  // the end of the input ends nothing
                return;
            }
            pending.append(buffer, static_cast<qsizetype>(n));
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QStringList words =
                    QString::fromUtf8(pending.left(end)).simplified().split(QLatin1Char(' '));
                pending.remove(0, end + 1);
                const QString& command = words.value(0);
                const int arg = words.value(1).toInt();
                if (command == QLatin1String("connect")) {
                    connect(arg);
                } else if (command == QLatin1String("disconnect")) {
                    disconnect(arg);
                } else if (command == QLatin1String("click") ||
                           command == QLatin1String("dblclick")) {
                    CInfoServer* server = lists.FindServer(arg);
                    if (server == nullptr || server->m_hTreeItem == nullptr) {
                        SessionHostShell::Print(QStringLiteral("error no item %1").arg(arg));
                    } else if (!IsLoopbackOnly(*server)) {
                        SessionHostShell::Print(QStringLiteral("error not loopback %1").arg(arg));
                    } else if (command == QLatin1String("click")) {
                        conn->OnTreeClick(server->m_hTreeItem);
                    } else {
                        conn->OnTreeDblClick(server->m_hTreeItem);
                    }
                } else if (command == QLatin1String("tab")) {
                    shell.SelectTab(arg);
                } else if (command == QLatin1String("stats")) {
                    // Qt's image scaling borrows threads of its global pool,
                    // which idle for half a minute; they are let go first so
                    // the count shows the threads of our own.
                    QThreadPool::globalInstance()->waitForDone(2000);
                    SessionHostShell::Print(QStringLiteral("stats threads=%1 fds=%2")
                                                .arg(CountEntries("/proc/self/task"))
                                                .arg(CountEntries("/proc/self/fd")));
                } else if (command == QLatin1String("shot")) {
                    const QString path = words.value(1);
                    if (path.isEmpty() || !view.grab().save(path, "PNG")) {
                        SessionHostShell::Print(QStringLiteral("error shot %1").arg(path));
                    }
                } else if (command == QLatin1String("quit")) {
                    app.quit();
                } else if (!command.isEmpty()) {
                    SessionHostShell::Print(QStringLiteral("error unknown %1").arg(command));
                }
            }
        });
        QTimer::singleShot(0, &app, [&] {
            for (int index : options->connect) {
                connect(index);
            }
        });
        if (options->seconds >= 0) {
            QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
        }
        app.exec();

        if (!options->screenshot.isEmpty() && !view.grab().save(options->screenshot, "PNG")) {
            std::fprintf(stderr, "sessionhost: cannot write %s\n",
                         qUtf8Printable(options->screenshot));
        }
        // Close every connection, then wait (a little) for Servoc to report
        // each close before the sessions, tiles and server objects go.
        std::multiset<int> open;
        for (int tab = 0; tab < CViewerConnections::kTabs; ++tab) {
            const CServerSession* s = conn->Session(tab);
            if (s->m_pServer != nullptr && s->m_pServer->m_nSession != -1 &&
                s->m_byState != CServerSession::kGateway) {
                if (s->IsVirtual()) {
                    for (int i = 0; i < CServerSession::kPlaces; ++i) {
                        if (s->ChannelServer(i)->m_nSession != -1) {
                            open.insert(s->ChannelServer(i)->m_nIndex);
                        }
                    }
                } else {
                    open.insert(s->m_pServer->m_nIndex);
                }
            }
        }
        conn->SetClosing(true);
        conn->Close();
        QElapsedTimer waited;
        waited.start();
        auto allClosed = [&] {
            for (int index : open) {
                if (shell.ClosedServers().count(index) < open.count(index)) {
                    return false;
                }
            }
            return true;
        };
        while (!allClosed() && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        conn.reset();
        QCoreApplication::processEvents();
    }
    SessionHostShell::Print(QStringLiteral("closed"));
    return 0;
}
