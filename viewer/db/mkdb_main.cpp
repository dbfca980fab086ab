// Makes a program folder's Manzor.mdb from the built-in schema and seed.
//   kx_mkdb [--fresh] <path>
// --fresh replaces an existing file (and its WAL side files) with a new one.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

#include "viewer/db/CDaoDatabase.h"
#include "viewer/db/CDaoException.h"
#include "viewer/db/DbErrors.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool fresh = args.removeAll(QStringLiteral("--fresh")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kx_mkdb [--fresh] <path of Manzor.mdb>\n");
        return 2;
    }
    const QString path = args.front();
    if (fresh) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(path + QLatin1String(suffix));
        }
    }
    try {
        CDaoDatabase db;
        db.Open(path);
        db.Close();
    } catch (const CDaoException& e) {
        const QString text = kxdb::FormatDbError(kxdb::kDataFileError, e, kxdb::kDataFileErrorMax);
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return 1;
    }
    return 0;
}
