// viewerhost --db FILE [--seconds N] [--screenshot PNG]
//
// Loads the device lists of FILE as the viewer does at start, shows them in
// the server tree, and listens for change notices under the viewer's window
// title "Kestrin". Prints the tree once it listens and again after every
// notice it applied:
//   tree
//   <one line per item: two spaces per level, the text, " [image]">
//   end
// Blocks that are not notices change nothing and print nothing. Runs for N
// seconds, or until SIGINT or SIGTERM. The screenshot is written after the
// load and again after every applied notice.
//
// Settings and the key of device passwords come from a temporary profile
// made for the run (KX_LOGINPW_KEY_FILE names another key file), never from
// the user's.
//
// Exit codes: 0 done, 1 the database could not be opened, 2 the title could
// not be taken, 64 bad arguments.
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/DbErrors.h"
#include "platform/window_link.h"
#include "tools/hostprofile/CHostProfile.h"
#include "tools/toolargs/ToolArgs.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/CServerChangeReceiver.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/lists/ServerTreeFill.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kCannotListen = 3;
constexpr char kViewerTitle[] = "Kestrin";

struct Options {
    QString db;
    int seconds = -1;  // run until a signal
    QString screenshot;
};

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (name == QLatin1String("--db")) {
            o.db = value;
        } else if (name == QLatin1String("--screenshot")) {
            o.screenshot = value;
        } else if (name == QLatin1String("--seconds")) {
            bool ok = false;
            o.seconds = value.toInt(&ok);
            if (!ok || o.seconds < 0) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (o.db.isEmpty()) {
        return std::nullopt;
    }
    return o;
}

void PrintTree(const IServerTreeCtrl& tree) {
    QByteArray out("tree\n");
    for (const QString& line : DumpServerTree(tree)) {
        out += line.toUtf8() + '\n';
    }
    out += "end\n";
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
    std::fflush(stdout);
}

// SIGINT and SIGTERM end the event loop, so the socket is removed on the way
// out.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: viewerhost --db FILE [--seconds N] [--screenshot PNG]\n"
        "The viewer's device lists and server tree over a database, taking change notices.\n";
    if (const int exit = toolargs::Check(
            argc, argv, {{"--db", true}, {"--seconds", true}, {"--screenshot", true}}, kUsage);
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
        std::fprintf(stderr, "viewerhost: cannot make a temporary profile\n");
        return 1;
    }
    QApplication app(argc, argv);
    profile.KeepLoginKeyInside();
    if (QFontDatabase::families().contains(QStringLiteral("NanumGothic"))) {
        QApplication::setFont(QFont(QStringLiteral("NanumGothic"), 9));
    }

    kxdb::SetMessageSink(
        [](const QString& text) { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); });
    if (!QFileInfo(options->db).isFile()) {
        std::fprintf(stderr, "viewerhost: no database at %s\n", qUtf8Printable(options->db));
        return 1;
    }
    CDaoDatabase db;
    try {
        db.Open(options->db, /*bCreateIfMissing=*/false);
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax));
        return 1;
    }

    CDeviceLists lists(&db);
    lists.LoadAll();

    QWidget window;
    window.setWindowTitle(QString::fromLatin1(kViewerTitle));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new CServerTree(&window);
    layout->addWidget(tree);
    window.resize(240, 320);
    tree->Fill(lists);
    window.show();

    const auto screenshot = [&] {
        if (!options->screenshot.isEmpty() && !window.grab().save(options->screenshot, "PNG")) {
            std::fprintf(stderr, "viewerhost: cannot write %s\n",
                         qUtf8Printable(options->screenshot));
        }
    };

    CServerChangeReceiver receiver(lists, tree);
    platform::WindowLinkListener listener([&](const platform::WindowFrame& frame) -> std::uint32_t {
        if (receiver.OnCopyData(frame.data)) {
            PrintTree(*tree);
            screenshot();
        } else {
            std::fprintf(stderr, "viewerhost: a block of %lld bytes is not a notice\n",
                         static_cast<long long>(frame.data.size()));
        }
        // As the window procedure answers WM_COPYDATA after passing it on.
        return 0;
    });
    const auto status = listener.Listen(QString::fromLatin1(kViewerTitle));
    if (status != platform::WindowLinkListener::ListenStatus::Listening) {
        std::fprintf(stderr, "viewerhost: cannot listen as %s (%s)\n", kViewerTitle,
                     status == platform::WindowLinkListener::ListenStatus::InUse
                         ? "another window has the title"
                         : "the socket folder is not usable");
        return kCannotListen;
    }
    std::fprintf(stderr, "viewerhost: listening at %s\n", qUtf8Printable(listener.SocketPath()));

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (options->seconds >= 0) {
        QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
    }

    PrintTree(*tree);
    screenshot();
    const int rc = app.exec();
    listener.Close();
    return rc;
}
