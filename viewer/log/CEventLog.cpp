/*
 * Keeps the event log in memory and mirrors it to the database table, telling listeners of each
 * change by signal. Load replaces the entries from the table; Add appends an entry, writes its row
 * and trims the oldest; ClearAll empties both. These share one recordset, made on first use and
 * dropped after a reported failure. Without an open database the row work is skipped and the
 * memory part still runs.
 */
#include "viewer/log/CEventLog.h"

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoLogSet.h"
#include "common/db/CUiStringTable.h"
#include "common/db/DbErrors.h"

CEventLog::CEventLog(CDaoDatabase* pDatabase, std::recursive_mutex* pDbLock,
                     const CUiStringTable* pTexts, QObject* parent)
    : QObject(parent),
      m_pDatabase(pDatabase),
      m_pDbLock(pDbLock ? pDbLock : &m_ownLock),
      m_pTexts(pTexts ? pTexts : &CUiStringTable::Instance()),
      m_clock([] { return QDateTime::currentDateTime(); }) {}

CEventLog::~CEventLog() = default;

// The recordset was made for the old database, so it is dropped before the pointer changes.
void CEventLog::SetDatabase(CDaoDatabase* pDatabase) {
    m_pLogSet.reset();
    m_pDatabase = pDatabase;
}

void CEventLog::DiscardRecordset() {
    m_pLogSet.reset();
}

// Null means there is no open database, which callers take as nothing to read or write.
CDaoLogSet* CEventLog::Recordset() {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) {
        return nullptr;
    }
    if (!m_pLogSet) {
        m_pLogSet = std::make_unique<CDaoLogSet>(m_pDatabase);
    }
    return m_pLogSet.get();
}

// A recordset that threw may still be open or in the middle of an edit, so the next use starts
// with a new one.
void CEventLog::ReportFailure(const CDaoException& e) {
    m_pLogSet.reset();
    kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kLogInfoTableError, e));
}

// A CDaoException passes through to the caller; the old entries are gone by then and some new ones
// may already be read.
void CEventLog::Load() {
    m_items.clear();
    CDaoLogSet* rs = Recordset();
    if (!rs) {
        return;
    }
    OpenInOrder(*rs);
    if (rs->GetRecordCount() > 0) {
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            m_items.push_back(std::make_unique<CLogItem>(rs->m_Index, rs->m_LogTime, rs->m_LogType,
                                                         rs->m_LogBody));
        }
    }
    rs->Close();
}

bool CEventLog::Add(int nType, const QString& strSource, const QString& strBody) {
    if (nType != kProgramStart && nType != kProgramEnd && nType != kLoginOk &&
        nType != kConnectionLost) {
        return false;
    }
    QString source = strSource;
    QString body = strBody;
    // Start and end events take both texts from the string table, a login only its body. A lost
    // connection keeps both as passed in.
    if (nType == kProgramStart || nType == kProgramEnd) {
        source = m_pTexts->GetAt(kTextStartSource);
        body = m_pTexts->GetAt(nType == kProgramStart ? kTextStartBody : kTextEndBody);
    } else if (nType == kLoginOk) {
        body = m_pTexts->GetAt(kTextLoginBody);
    }
    // Numbering goes on from the newest entry: after 7 comes 8, and an empty log starts at 1. This
    // relies on the entries being in ascending order.
    const int number = m_items.empty() ? 1 : m_items.back()->m_nNumber + 1;
    const QString time = m_clock().toString(QStringLiteral("MM/dd HH:mm:ss"));
    m_items.push_back(std::make_unique<CLogItem>(number, time, source, body));
    emit EntryAdded(*m_items.back());
    // The result is not used: the entry stays in memory even when its row could not be written.
    AppendRow(*m_items.back());
    // The 1000th entry brings the size above 999, so the oldest goes from table and memory.
    // Listeners get EntryAdded first and then OldestRemoved.
    if (m_items.size() > kMaxEntries) {
        DeleteOldestRow();
        m_items.erase(m_items.begin());
        emit OldestRemoved();
    }
    return true;
}

// The sort takes effect only with the Requery. Ascending order makes MoveFirst land on the oldest
// row, which DeleteOldestRow depends on.
void CEventLog::OpenInOrder(CDaoLogSet& rs) {
    rs.Open();
    rs.SetFilter(QString());
    rs.m_strSort = QStringLiteral("[Index]");
    rs.Requery();
}

bool CEventLog::WithRecordset(const std::function<void(CDaoLogSet&)>& work) {
    try {
        std::lock_guard<std::recursive_mutex> lock(*m_pDbLock);
        CDaoLogSet* rs = Recordset();
        if (!rs) {
            return false;
        }
        work(*rs);
        rs->Close();
        return true;
    } catch (const CDaoException& e) {
        // The lock is released before the message box waits for the user.
        ReportFailure(e);
        return false;
    }
}

bool CEventLog::AppendRow(const CLogItem& item) {
    return WithRecordset([&item](CDaoLogSet& rs) {
        rs.Open();
        rs.AddNew();
        rs.m_LogTime = item.m_strTime;
        rs.m_LogType = item.m_strSource;
        rs.m_LogBody = item.m_strBody;
        rs.Update();
    });
}

bool CEventLog::DeleteOldestRow() {
    return WithRecordset([](CDaoLogSet& rs) {
        OpenInOrder(rs);
        if (rs.GetRecordCount() > 0) {
            rs.MoveFirst();
            rs.Delete();
        }
    });
}

bool CEventLog::ClearAll() {
    CDaoLogSet* rs = Recordset();
    if (rs) {
        // All or nothing: a failure halfway must not leave the table half
        // emptied while the dialog shows it empty.
        bool inTrans = false;
        // The flag is set only once BeginTrans has succeeded, so a failure in BeginTrans itself
        // causes no rollback.
        try {
            m_pDatabase->BeginTrans();
            inTrans = true;
            OpenInOrder(*rs);
            if (rs->GetRecordCount() > 0) {
                for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
                    rs->Delete();
                }
            }
            rs->Close();
            m_pDatabase->CommitTrans();
        } catch (const CDaoException& e) {
            if (inTrans) {
                try {
                    m_pDatabase->Rollback();
                } catch (const CDaoException&) {
                    // The connection drops an unfinished transaction anyway.
                }
            }
            ReportFailure(e);
            return false;
        }
    }
    // Reached after the commit, or straight away when there is no open database.
    m_items.clear();
    emit Cleared();
    return true;
}
