// Our small recordset layer over SQLite, with the operations the programs
// use on every table: filter and sort, open or requery, walk, add, edit,
// delete, close.
//
// The filter is a condition without WHERE and the sort a column list without
// ORDER BY, both the program's own fixed text. Every value in a condition is
// a bound parameter ("[Name] = ?" with m_filterParams), never pasted text: a
// filter holding a quoted literal is refused. A prefix test without wildcards
// is "substr([Col], 1, length(?1)) = ?1".
//
// Open reads the rows that match into memory (as a dynaset keeps its keys);
// Edit/Update writes back only the columns that changed, so two programs
// changing different columns of one row do not undo each other's change.
// Every failure throws CDaoException with the engine's message.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

#include "common/db/CDaoFieldExchange.h"

class CDaoDatabase;

class CDaoRecordset {
public:
    enum { dbOpenDynaset = 2 };

    explicit CDaoRecordset(CDaoDatabase* pDatabase);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    virtual QString GetDefaultDBName();
    virtual QString GetDefaultSQL() = 0;
    virtual void DoFieldExchange(CDaoFieldExchange* pFX) = 0;

    QString m_strFilter;
    QList<QVariant> m_filterParams;
    QString m_strSort;
    int m_nFields = 0;
    int m_nDefaultType = dbOpenDynaset;

    void SetFilter(const QString& condition, const QList<QVariant>& params = {});

    void Open();
    bool IsOpen() const { return m_bOpen; }
    void Requery();
    void Close();

    // Rows of the last open or requery that have not been deleted since.
    long GetRecordCount() const;
    void MoveFirst();
    void MoveNext();
    bool IsEOF() const;
    bool IsBOF() const;

    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    // The Index (rowid) that the last AddNew/Update got from the database.
    int64_t GetLastAddedIndex() const { return m_nLastAdded; }

    CDaoDatabase* m_pDatabase;

private:
    enum Mode { None, Editing, Adding };
    struct Row {
        int64_t rowid;
        std::vector<QVariant> values;  // as stored in the database
        bool deleted;
    };

    void Bind();
    void CheckOpen() const;
    void CheckCurrent() const;
    void Query();
    void LoadCurrent();
    void SkipDeleted();
    QString Table();
    QVariant ToStored(const CDaoFieldExchange::Field& f) const;
    QVariant FromStored(const CDaoFieldExchange::Field& f, const QVariant& stored) const;
    bool NeedsWrite(size_t i) const;

    CDaoFieldExchange m_fx;
    bool m_bBound = false;
    bool m_bOpen = false;
    std::vector<Row> m_rows;
    size_t m_nPos = 0;
    Mode m_mode = None;
    std::vector<QVariant> m_editStart;  // member values when Edit began
    int64_t m_nLastAdded = 0;
};
