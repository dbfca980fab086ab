/*
 * Ties the members to the columns of [RecordInfo], from which CDaoRecordset builds its SQL. Values
 * are matched to members by their position in the DoFieldExchange list.
 */
#include "common/db/CDaoRecordInfoSet.h"

CDaoRecordInfoSet::CDaoRecordInfoSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 10;
    m_nDefaultType = dbOpenDynaset;
}

CDaoRecordInfoSet::~CDaoRecordInfoSet() = default;

QString CDaoRecordInfoSet::GetDefaultDBName() {
    return {};
}

QString CDaoRecordInfoSet::GetDefaultSQL() {
    return QStringLiteral("[RecordInfo]");
}

void CDaoRecordInfoSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    // The flag leaves this column out of INSERT and UPDATE, so a value assigned to the member is
    // not saved.
    DFX_Long(pFX, "[Index]", m_Index, DFX_AUTONUMBER);
    DFX_Long(pFX, "[ServerIndex]", m_ServerIndex);
    DFX_Byte(pFX, "[CHIndex]", m_CHIndex);
    DFX_Byte(pFX, "[RecordType]", m_RecordType);
    DFX_Text(pFX, "[StartDate]", m_StartDate);
    DFX_Text(pFX, "[StartTime]", m_StartTime);
    DFX_Text(pFX, "[RecordData]", m_RecordData);
    DFX_Text(pFX, "[IsEvent]", m_IsEvent);
    DFX_Text(pFX, "[SaveFolder]", m_SaveFolder);
    DFX_Text(pFX, "[FileName]", m_FileName);
}
