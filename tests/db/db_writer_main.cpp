// Test helper: one more program writing into the shared store at the same
// time as others.  kx_db_writer <db path> <tag> <rows>
// Once loaded it says "ready" and then takes one line per job on its input:
// "go" writes into <db path>, "go <path>" into that file. So a test can let
// several programs open a file at the same moment, and can do that again and
// again without starting programs anew. Each job opens the file, adds <rows>
// RecordInfo and LogData rows marked with <tag>, closes it, and says "done",
// or "failed" with the error text on the error output. At the end of the
// input: exit 0 when every job wrote all its rows, 1 otherwise.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoLogSet.h"
#include "common/db/CDaoRecordInfoSet.h"

namespace {

bool Write(const QString& path, const QString& tag, int rows) {
    try {
        CDaoDatabase db;
        db.Open(path);
        CDaoRecordInfoSet ri(&db);
        CDaoLogSet log(&db);
        for (int i = 0; i < rows; ++i) {
            ri.Open();
            ri.AddNew();
            ri.m_ServerIndex = i;
            ri.m_FileName = QStringLiteral("%1_%2.kvx").arg(tag).arg(i);
            ri.m_SaveFolder = tag;
            ri.Update();
            ri.Close();
            log.Open();
            log.AddNew();
            log.m_LogType = tag;
            log.m_LogBody = QString::number(i);
            log.Update();
            log.Close();
        }
    } catch (const CDaoException& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(tag), qPrintable(e.GetErrorMessage()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: kx_db_writer <db> <tag> <rows>\n");
        return 2;
    }
    const QString tag = args[2];
    const int rows = args[3].toInt();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    bool allWritten = true;
    int jobs = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        const QString command = QString::fromLocal8Bit(line).trimmed();
        QString path;
        if (command == QStringLiteral("go")) {
            path = args[1];
        } else if (command.startsWith(QStringLiteral("go "))) {
            path = command.mid(3);
        } else {
            std::fprintf(stderr, "%s: unknown command %s\n", qPrintable(tag), qPrintable(command));
            return 2;
        }
        ++jobs;
        const bool written = Write(path, tag, rows);
        allWritten = allWritten && written;
        std::fputs(written ? "done\n" : "failed\n", stdout);
        std::fflush(stdout);
    }
    return jobs > 0 && allWritten ? 0 : 1;
}
