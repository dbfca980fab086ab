// kx_notify --db FILE --kind K --action A --index I [--title T] [--timeout MS]
//
// Loads the groups and servers of FILE as the manager does at start and sends
// the change notice for (kind, action, index) to the window titled "Kestrin"
// (or T). Prints one line saying what became of it; the exit code says the
// same:
//   0  the viewer handled the notice
//   1  no viewer listens: nothing was sent
//   2  bad arguments (also an unknown option)
//   3  the viewer did not answer in time
//   4  the link broke before the answer
//   5  the database could not be opened or read
//   6  refused: the socket folder or the listener is not this user's alone
// The database is only read, so it may lie in a folder the tool cannot write.
// The record holds the device password; it is never printed.
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/DbErrors.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/CViewerNotifier.h"
#include "tools/toolargs/ToolArgs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr int kRefused = 6;
constexpr int kNoDatabase = 5;

struct Options {
    QString db;
    int kind = 0;
    int action = 0;
    int index = 0;
    QString title = QString::fromLatin1(CViewerNotifier::kViewerTitle);
    int timeoutMs = platform::kWindowLinkTimeoutMs;
};

std::optional<int> ToInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<Options> Parse(const QStringList& args) {
    Options o;
    bool haveDb = false, haveKind = false, haveAction = false, haveIndex = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& name = args[i];
        if (i + 1 >= args.size()) {
            return std::nullopt;
        }
        const QString value = args[++i];
        if (name == "--db") {
            o.db = value;
            haveDb = true;
            continue;
        }
        if (name == "--title") {
            o.title = value;
            continue;
        }
        const std::optional<int> number = ToInt(value);
        if (!number) {
            return std::nullopt;
        }
        if (name == "--kind") {
            o.kind = *number;
            haveKind = true;
        } else if (name == "--action") {
            o.action = *number;
            haveAction = true;
        } else if (name == "--index") {
            o.index = *number;
            haveIndex = true;
        } else if (name == "--timeout" && *number >= 0) {
            o.timeoutMs = *number;
        } else {
            return std::nullopt;
        }
    }
    if (!haveDb || !haveKind || !haveAction || !haveIndex) {
        return std::nullopt;
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: kx_notify --db FILE --kind K --action A --index I [--title T] [--timeout MS]\n"
        "Sends the change notice of a database row to a running viewer, as the manager does.\n";
    if (const int exit = toolargs::Check(argc, argv,
                                         {{"--db", true},
                                          {"--kind", true},
                                          {"--action", true},
                                          {"--index", true},
                                          {"--title", true},
                                          {"--timeout", true}},
                                         kUsage);
        exit >= 0) {
        return exit;
    }
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = Parse(QCoreApplication::arguments());
    if (!options) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }

    // Database messages go to the error stream, as a tool has no message box.
    kxdb::SetMessageSink(
        [](const QString& text) { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); });
    if (!QFileInfo(options->db).isFile()) {
        std::fprintf(stderr, "kx_notify: no database at %s\n", qUtf8Printable(options->db));
        return kNoDatabase;
    }
    CDaoDatabase db;
    try {
        // Reading only: this also works in a folder the tool cannot write.
        db.OpenReadOnly(options->db);
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax));
        return kNoDatabase;
    }
    CManagerLists lists;
    if (!lists.LoadGroups(&db) || !lists.LoadServers(&db)) {
        return kNoDatabase;
    }

    CViewerNotifier notifier(&lists);
    notifier.SetTarget(options->title, options->timeoutMs);
    switch (notifier.NotifyViewer(options->kind, options->action, options->index)) {
        case platform::WindowLinkStatus::Handled:
            std::puts("handled");
            return 0;
        case platform::WindowLinkStatus::NoListener:
            std::puts("no listener");
            return 1;
        case platform::WindowLinkStatus::Refused:
            std::puts("refused");
            return kRefused;
        case platform::WindowLinkStatus::TimedOut:
            std::puts("timed out");
            return 3;
        case platform::WindowLinkStatus::Failed:
            break;
    }
    std::puts("failed");
    return 4;
}
