// The one open connection of a program to the shared store Manzor.mdb.
//
// Three programs share the file, so it runs in WAL mode with a busy timeout:
// a writer waits for another process's write to finish instead of failing.
// A file that does not exist yet is created from the schema and seed texts
// built into the library, so a program folder without them still works.
//
// WAL keeps two side files beside the database (Manzor.mdb-wal, -shm), so
// even reading needs a folder the program may write. A program that only
// reads opens with OpenReadOnly, which also works in a folder it cannot
// write. Failures that come from the file system name the file and the
// cause: a folder or file that cannot be written, a full disk.
#pragma once

#include <QString>

struct sqlite3;

class CDaoDatabase {
public:
    CDaoDatabase();
    ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // Opens (and, when missing or holding no tables at all, creates) the
    // file. Throws CDaoException with the engine's message on failure.
    void Open(const QString& strPath, bool bCreateIfMissing = true);
    // Opens an existing file for reading only; throws as Open does.
    void OpenReadOnly(const QString& strPath);
    void Close();
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsOpen() const { return m_pDb != nullptr; }
    QString GetName() const { return m_strPath; }

    // How long a statement waits for another connection's lock.
    void SetBusyTimeout(int nMs);

    // All-or-nothing groups of changes (nesting is not supported).
    void BeginTrans();
    void CommitTrans();
    void Rollback();

    // Runs SQL without results (no values may be pasted into it).
    void Execute(const QString& strSql);

    sqlite3* Handle() const { return m_pDb; }

    // The program folder's database path: <folder>/Manzor.mdb.
    static QString DefaultPath(const QString& strProgramFolder);
    // The schema and seed texts built into the library.
    static QString SchemaSql();
    static QString SeedSql();

    // The engine's text for a failure of the file at strPath, followed by
    // the cause, naming the file, when the file system explains it ("the
    // folder ... is not writable (...)", "the disk holding ... is full");
    // the engine's text alone otherwise.
    static QString DescribeFailure(const QString& strPath, int nCode, const QString& strEngineText);
    // Free space below this counts as a full disk.
    static constexpr qint64 kLowSpaceBytes = 1 << 20;

private:
    void CreateTablesIfEmpty();
    void SwitchToWal();
    void OpenWith(const QByteArray& name, int flags);
    [[noreturn]] void Fail(int nCode) const;

    sqlite3* m_pDb = nullptr;
    QString m_strPath;
    bool m_bReadOnly = false;
    int m_nBusyTimeoutMs = kDefaultBusyTimeoutMs;
};
