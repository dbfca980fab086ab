// The viewer's event log: the entries of the LogData table, oldest first,
// kept to at most 999 by dropping the oldest. Only three event types are
// recorded: program start, a successful login and a lost connection.
//
// The log dialog follows it through the signals. Database failures while
// adding, trimming or clearing are reported with the LogInfo table text and
// leave the in-memory log as it was; without a database only the in-memory
// log changes.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "viewer/log/CLogItem.h"

class CDaoDatabase;
class CDaoLogSet;
class CUiStringTable;

class CEventLog : public QObject {
    Q_OBJECT
public:
    enum { kMaxEntries = 999 };
    enum EventType { kProgramStart = 1, kProgramEnd = 2, kLoginOk = 12, kConnectionLost = 17 };
    // Texts of the string table used for the entries.
    enum { kTextStartSource = 182, kTextStartBody = 183, kTextLoginBody = 184, kTextEndBody = 191 };

    // dbLock guards the additions of rows (shared with the recordings index);
    // when null the log uses a lock of its own.
    CEventLog(CDaoDatabase* pDatabase, std::recursive_mutex* pDbLock,
              const CUiStringTable* pTexts = nullptr, QObject* parent = nullptr);
    ~CEventLog() override;

    void SetDatabase(CDaoDatabase* pDatabase);
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Reads every LogData row; throws CDaoException (the start-up reports it).
    void Load();
    // Records an event of type 1, 2, 12 or 17; any other type does nothing and
    // gives false.
    bool Add(int nType, const QString& strSource, const QString& strBody);
    // Deletes every row; the in-memory log is emptied only when that worked.
    bool ClearAll();
    // Drops the recordset (made again on next use).
    void DiscardRecordset();

    const std::vector<std::unique_ptr<CLogItem>>& Items() const { return m_items; }

signals:
    void EntryAdded(const CLogItem& item);
    void OldestRemoved();
    void Cleared();

private:
    CDaoLogSet* Recordset();
    // One piece of work on the log recordset under the database lock,
    // closed afterwards; a database failure is reported and gives false.
    bool WithRecordset(const std::function<void(CDaoLogSet&)>& work);
    static void OpenInOrder(CDaoLogSet& rs);
    bool AppendRow(const CLogItem& item);
    bool DeleteOldestRow();
    void ReportFailure(const class CDaoException& e);

    CDaoDatabase* m_pDatabase;
    std::recursive_mutex m_ownLock;
    std::recursive_mutex* m_pDbLock;
    const CUiStringTable* m_pTexts;
    std::unique_ptr<CDaoLogSet> m_pLogSet;
    std::vector<std::unique_ptr<CLogItem>> m_items;
    std::function<QDateTime()> m_clock;
};
