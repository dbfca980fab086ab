#include "common/db/CDaoDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "common/db/CDaoException.h"
#include "platform/file_calls.h"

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

QString CDaoDatabase::DescribeFailure(const QString& strPath, int nCode,
                                      const QString& strEngineText) {
    const int primary = nCode & 0xff;
    if (strPath.isEmpty() || (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR &&
                              primary != SQLITE_FULL && primary != SQLITE_READONLY)) {
        return strEngineText;
    }
    const QFileInfo file(strPath);
    const QString folder = file.absolutePath();
    // The cause first and short: the programs show at most 255 characters.
    const QString name = file.fileName();
    const QString full = file.absoluteFilePath();
    QString cause;
    std::uint64_t freeBytes = UINT64_MAX;  // not known: not judged full
    if (primary != SQLITE_READONLY) {
        if (const auto space = platform::DiskSpaceOf(folder)) {
            freeBytes = space->available;
        }
    }
    if (!QFileInfo(folder).isDir()) {
        cause = QStringLiteral("the folder %1 of %2 does not exist").arg(folder, name);
    } else if (!platform::CanWrite(folder)) {
        cause = QStringLiteral(
                    "the folder %1 is not writable (%2), and %3 keeps its side files "
                    "%3-wal and %3-shm there")
                    .arg(folder, qt_error_string(errno), name);
    } else if (freeBytes < static_cast<std::uint64_t>(kLowSpaceBytes)) {
        cause =
            QStringLiteral("the disk holding %1 is full (%2 bytes free)").arg(full).arg(freeBytes);
    } else if (file.exists() && !platform::CanWrite(full)) {
        cause = QStringLiteral("%1 is not writable (%2)").arg(full, qt_error_string(errno));
    } else if (!file.exists() && primary == SQLITE_CANTOPEN) {
        cause = QStringLiteral("%1 does not exist").arg(full);
    }
    return cause.isEmpty() ? strEngineText : strEngineText + QStringLiteral(": ") + cause;
}

void CDaoDatabase::Fail(int nCode) const {
    const char* msg = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
    throw CDaoException(nCode, DescribeFailure(m_strPath, nCode, QString::fromUtf8(msg)));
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

void CDaoDatabase::OpenWith(const QByteArray& name, int flags) {
    const int rc = sqlite3_open_v2(name.constData(), &m_pDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_pDb ? QString::fromUtf8(sqlite3_errmsg(m_pDb))
                                  : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw CDaoException(rc, DescribeFailure(m_strPath, rc, msg));
    }
    sqlite3_extended_result_codes(m_pDb, 0);
}

void CDaoDatabase::Open(const QString& strPath, bool bCreateIfMissing) {
    Close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (bCreateIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
    }
    m_strPath = strPath;
    m_bReadOnly = false;
    OpenWith(QFile::encodeName(strPath), flags);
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

void CDaoDatabase::OpenReadOnly(const QString& strPath) {
    Close();
    m_strPath = strPath;
    m_bReadOnly = true;
    if (!QFileInfo(strPath).isFile()) {
        throw CDaoException(SQLITE_CANTOPEN,
                            QStringLiteral("unable to open database file: %1 does not exist")
                                .arg(QFileInfo(strPath).absoluteFilePath()));
    }
    const QByteArray uri =
        "file:" +
        QUrl::toPercentEncoding(QFileInfo(strPath).absoluteFilePath(), QByteArrayLiteral("/")) +
        "?mode=ro";
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    const auto probe = [this] {
        SetBusyTimeout(kDefaultBusyTimeoutMs);
        Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    };
    try {
        OpenWith(uri, flags);
        probe();
        return;
    } catch (const CDaoException& e) {
        Close();
        // Without its side files, and unable to make them, a WAL file still
        // reads as it stands on disk: nobody writes it, since a writer makes
        // the side files first and they go only with the last connection.
        const int primary = e.m_nCode & 0xff;
        if ((primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR && primary != SQLITE_READONLY) ||
            QFileInfo::exists(strPath + QStringLiteral("-wal")) || !QFileInfo(strPath).isFile()) {
            throw;
        }
    }
    try {
        OpenWith(uri + "&immutable=1", flags);
        probe();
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
        throw CDaoException(rc, DescribeFailure(m_strPath, rc, msg));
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
