/*
 * Ties the members to the columns of [Group]; the autonumber flag on [Index] keeps CDaoRecordset
 * from writing that column, so the database assigns it.
 */
#include "common/db/CDaoGroupSet.h"

CDaoGroupSet::CDaoGroupSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 2;
    m_nDefaultType = dbOpenDynaset;
}

CDaoGroupSet::~CDaoGroupSet() = default;

QString CDaoGroupSet::GetDefaultDBName() {
    return {};
}

QString CDaoGroupSet::GetDefaultSQL() {
    return QStringLiteral("[Group]");
}

void CDaoGroupSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    DFX_Long(pFX, "[Index]", m_Index, DFX_AUTONUMBER);
    DFX_Text(pFX, "[Name]", m_Name);
}
