#include "viewer/db/CDaoDatabase.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include "viewer/db/CDaoException.h"

static void InitDbResources() {
    Q_INIT_RESOURCE(kestrin_db);
}

namespace {

QString ReadResource(const QString& strName) {
    InitDbResources();
    QFile file(strName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

CDaoDatabase::CDaoDatabase() = default;

CDaoDatabase::~CDaoDatabase() {
    Close();
}

QString CDaoDatabase::DefaultPath(const QString& strProgramFolder) {
    return QDir(strProgramFolder).filePath(QStringLiteral("Manzor.mdb"));
}

QString CDaoDatabase::SchemaSql() {
    return ReadResource(QStringLiteral(":/database/schema.sql"));
}

QString CDaoDatabase::SeedSql() {
    return ReadResource(QStringLiteral(":/database/seed.sql"));
}

void CDaoDatabase::Fail(int nCode) const {
    const char* msg = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
    throw CDaoException(nCode, QString::fromUtf8(msg));
}

void CDaoDatabase::Open(const QString& strPath, bool bCreateIfMissing) {
    Close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (bCreateIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
    }
    const QByteArray path = QFile::encodeName(strPath);
    int rc = sqlite3_open_v2(path.constData(), &m_pDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_pDb ? QString::fromUtf8(sqlite3_errmsg(m_pDb))
                                  : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw CDaoException(rc, msg);
    }
    sqlite3_extended_result_codes(m_pDb, 0);
    m_strPath = strPath;
    try {
        SetBusyTimeout(kDefaultBusyTimeoutMs);
        // Reading the schema is the first real access: a file that is not a
        // database fails here rather than at the first table operation.
        Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        Execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (bCreateIfMissing) {
            CreateTablesIfEmpty();
        }
    } catch (...) {
        Close();
        throw;
    }
}

void CDaoDatabase::Close() {
    if (m_pDb) {
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }
}

void CDaoDatabase::SetBusyTimeout(int nMs) {
    if (m_pDb) {
        sqlite3_busy_timeout(m_pDb, nMs);
    }
}

void CDaoDatabase::Execute(const QString& strSql) {
    if (!m_pDb) {
        throw CDaoException(SQLITE_MISUSE, QStringLiteral("The database is not open."));
    }
    char* err = nullptr;
    const int rc = sqlite3_exec(m_pDb, strSql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        throw CDaoException(rc, msg);
    }
}

void CDaoDatabase::BeginTrans() {
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void CDaoDatabase::CommitTrans() {
    Execute(QStringLiteral("COMMIT"));
}

void CDaoDatabase::Rollback() {
    if (m_pDb && !sqlite3_get_autocommit(m_pDb)) {
        Execute(QStringLiteral("ROLLBACK"));
    }
}

// Two programs may start at once on a missing file; the immediate
// transaction makes one of them create the tables and the other find them.
void CDaoDatabase::CreateTablesIfEmpty() {
    BeginTrans();
    try {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM sqlite_master WHERE type='table'",
                                    -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            Fail(rc);
        }
        rc = sqlite3_step(stmt);
        const int tables = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        if (tables < 0) {
            Fail(rc);
        }
        if (tables == 0) {
            const QString schema = SchemaSql();
            if (schema.isEmpty()) {
                throw CDaoException(SQLITE_ERROR,
                                    QStringLiteral("The built-in schema is missing."));
            }
            Execute(schema);
            Execute(SeedSql());
        }
        CommitTrans();
    } catch (...) {
        Rollback();
        throw;
    }
}
