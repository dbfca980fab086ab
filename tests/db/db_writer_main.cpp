// Test helper: one more program writing into the shared store at the same
// time as others.  kx_db_writer <db path> <tag> <rows>
// Once loaded it says "ready" and waits for a line on its input before opening
// the file, so a test can let several programs open it at the same moment.
// Adds <rows> RecordInfo and LogData rows marked with <tag>; exit 0 when all
// were written, 1 with the error text otherwise.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoLogSet.h"
#include "common/db/CDaoRecordInfoSet.h"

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
    char go[8];
    if (!std::fgets(go, sizeof go, stdin)) {
        return 2;
    }
    try {
        CDaoDatabase db;
        db.Open(args[1]);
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
        return 1;
    }
    return 0;
}
