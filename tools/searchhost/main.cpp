// searchhost --db FILE [--folder DIR] [--page 0|1] [--seconds N]
// The viewer's search window (dialog 139) over a database, outside the
// viewer: the search button is pressed once, the pages are the real ones,
// and the main window's playback side is faked; each of its calls, and each
// Servoc call the calendar makes, is written to stdout as a line.
// --page 1 shows the File page; --folder selects DIR in the File page's
// folder tree as a click does. The program ends after N seconds, or (without
// --seconds) when the window closes, hides or plays.
#include "tools/searchhost/CSearchHostStandIn.h"
#include "tools/toolargs/ToolArgs.h"

#include "tools/hostprofile/CHostProfile.h"
#include "viewer/search/CFileSearchDlg.h"
#include "viewer/search/CSearchDlg.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

struct Options {
    QString db;
    QString folder;
    int page = 0;
    int seconds = 0;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        bool ok = true;
        if (arg == QLatin1String("--db")) {
            o.db = value;
        } else if (arg == QLatin1String("--folder")) {
            o.folder = value;
        } else if (arg == QLatin1String("--page")) {
            o.page = value.toInt(&ok);
            ok = ok && (o.page == 0 || o.page == 1);
        } else if (arg == QLatin1String("--seconds")) {
            o.seconds = value.toInt(&ok);
            ok = ok && o.seconds >= 0;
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

void Say(const QString& line) {
    std::printf("searchhost: %s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: searchhost --db FILE [--folder DIR] [--page 0|1] [--seconds N]\n"
        "The viewer's search window over a database.\n";
    if (const int exit = toolargs::Check(
            argc, argv, {{"--db", true}, {"--folder", true}, {"--page", true}, {"--seconds", true}},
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
        std::fprintf(stderr, "searchhost: cannot make a temporary profile\n");
        return 1;
    }
    QApplication app(argc, argv);
    profile.KeepLoginKeyInside();

    // The main window outlives the host, which deletes the search window.
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Kestrin"));
    mainWindow.resize(1024, 768);
    CSearchHostStandIn host(&Say);
    if (!host.Open(options->db)) {
        return 1;
    }
    if (!host.OnSearch(&mainWindow)) {
        return 1;
    }
    CSearchDlg* window = host.Window();
    window->SetMessageSink([](const QString& text) { Say(QStringLiteral("message ") + text); });
    if (options->page == 1) {
        window->OnFilePage();
    }
    int rc = 0;
    if (!options->folder.isEmpty()) {
        if (window->FilePage()->SelectFolder(options->folder)) {
            Say(QStringLiteral("folder %1 rows=%2")
                    .arg(window->FilePage()->FolderText())
                    .arg(window->FilePage()->List()->rowCount()));
        } else {
            Say(QStringLiteral("no folder %1 in the tree").arg(options->folder));
            rc = 1;
        }
    }
    Say(QStringLiteral("ready session=%1 page=%2")
            .arg(window->SessionIndex())
            .arg(window->PageChoice()));

    QTimer watch;
    if (options->seconds > 0) {
        QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
    } else {
        QObject::connect(&watch, &QTimer::timeout, &app, [&] {
            if (host.Window() == nullptr || !host.Window()->isVisible()) {
                app.quit();
            }
        });
        watch.start(200);
    }
    app.exec();
    Say(QStringLiteral("end"));
    return rc;
}
