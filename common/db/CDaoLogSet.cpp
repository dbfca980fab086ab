/*
 * Ties the members to the columns of [LogData], whose [Index] is read but never written by
 * CDaoRecordset; the time is bound as text, exactly as the caller supplies it.
 */
#include "common/db/CDaoLogSet.h"

CDaoLogSet::CDaoLogSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 4;
    m_nDefaultType = dbOpenDynaset;
}

CDaoLogSet::~CDaoLogSet() = default;

QString CDaoLogSet::GetDefaultDBName() {
    return {};
}

QString CDaoLogSet::GetDefaultSQL() {
    return QStringLiteral("[LogData]");
}

void CDaoLogSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    DFX_Long(pFX, "[Index]", m_Index, DFX_AUTONUMBER);
    DFX_Text(pFX, "[LogBody]", m_LogBody);
    DFX_Text(pFX, "[LogTime]", m_LogTime);
    DFX_Text(pFX, "[LogType]", m_LogType);
}
