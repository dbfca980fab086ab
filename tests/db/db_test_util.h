// Shared helpers of the database tests: a fresh database in a private
// temporary folder, with its own key file for device passwords, and direct
// SQL access for checks that must not go through the code under test.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "common/db/CDaoDatabase.h"
#include "common/db/CLoginPwCipher.h"

namespace kxtest {

class TempDb {
public:
    TempDb() {
        CLoginPwCipher::SetKeyFilePath(dir.filePath(QStringLiteral("keys/loginpw.key")));
        path = CDaoDatabase::DefaultPath(dir.path());
    }
    void Open() { db.Open(path); }

    QTemporaryDir dir;
    QString path;
    CDaoDatabase db;
};

// Runs one statement on a connection of its own and gives the first column
// of the first row (an invalid value when there is none).
inline QVariant Raw(const QString& dbPath, const QString& sql) {
    sqlite3* h = nullptr;
    QVariant out;
    if (sqlite3_open(dbPath.toUtf8().constData(), &h) == SQLITE_OK) {
        sqlite3_busy_timeout(h, 5000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                if (sqlite3_column_type(st, 0) == SQLITE_INTEGER) {
                    out = QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, 0));
                } else if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
                    out = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                }
            } else if (rc != SQLITE_DONE) {
                ADD_FAILURE() << "raw SQL failed: " << sqlite3_errmsg(h) << " in "
                              << sql.toStdString();
            }
        } else {
            ADD_FAILURE() << "raw SQL failed: " << sqlite3_errmsg(h) << " in " << sql.toStdString();
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

inline qlonglong RawCount(const QString& dbPath, const QString& table, const QString& where = {}) {
    return Raw(dbPath,
               QStringLiteral("SELECT count(*) FROM \"%1\"%2")
                   .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
}

}  // namespace kxtest
