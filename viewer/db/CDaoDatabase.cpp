#include "viewer/db/CDaoDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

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

// Several programs opening a new (missing or empty) file at once all read it
// and then want to switch it to WAL, which upgrades the read lock to a write
// lock. SQLite refuses that upgrade at once while another program holds a
// read lock and waits for the same upgrade, since waiting could never end: the
// busy timeout does not apply. The failed statement lets go of its lock, so
// trying again lets the other program through; once one program has switched
// the file, the others find it in WAL mode and need only read it. Creating the
// tables afterwards takes the write lock first and so waits normally.
void CDaoDatabase::SwitchToWal() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_nBusyTimeoutMs);
    for (int attempt = 0;; ++attempt) {
        try {
            Execute(QStringLiteral("PRAGMA journal_mode=WAL"));
            return;
        } catch (const CDaoException& e) {
            if ((e.m_nCode & 0xff) != SQLITE_BUSY || Clock::now() >= deadline) {
                throw;
            }
        }
        // A random share keeps programs that failed together from meeting
        // again at the same moment.
        const int ms = 1 << std::min(attempt, 4);  // 1 to 16 ms
        std::this_thread::sleep_for(
            std::chrono::milliseconds(ms + QRandomGenerator::global()->bounded(ms + 1)));
    }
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
        SwitchToWal();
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
        m_nBusyTimeoutMs = nMs;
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
