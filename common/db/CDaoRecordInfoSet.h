// Recordset of table [RecordInfo]: the index of recording files on the PC.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

// Holds the current row of [RecordInfo] in plain members, which the base class fills when it moves
// and reads back on Update. Date, time and the event mark are text, so comparisons in a filter or
// sort on them follow text order.
class CDaoRecordInfoSet : public CDaoRecordset {
public:
    explicit CDaoRecordInfoSet(CDaoDatabase* pDatabase);
    ~CDaoRecordInfoSet() override;

    // Assigned by the database. After an add, the member does not show the new row's number until
    // that row is loaded by a fresh query.
    int32_t m_Index = 0;
    int32_t m_ServerIndex = 0;
    uint8_t m_CHIndex = 0;
    uint8_t m_RecordType = 0;
    QString m_StartDate;
    QString m_StartTime;
    QString m_RecordData;
    QString m_IsEvent;
    QString m_SaveFolder;
    QString m_FileName;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
