// The one open connection of a program to the shared store Manzor.mdb.
//
// Three programs share the file, so it runs in WAL mode with a busy timeout:
// a writer waits for another process's write to finish instead of failing.
// A file that does not exist yet is created from the schema and seed texts
// built into the library, so a program folder without them still works.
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
    void Close();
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

private:
    void CreateTablesIfEmpty();
    void SwitchToWal();
    [[noreturn]] void Fail(int nCode) const;

    sqlite3* m_pDb = nullptr;
    QString m_strPath;
    int m_nBusyTimeoutMs = kDefaultBusyTimeoutMs;
};
