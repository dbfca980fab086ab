/*
 * Describes one [StringData] record to the recordset base class, giving the table name and pairing
 * three columns with their members.
 */
#include "common/db/CDaoStringDataSet.h"

CDaoStringDataSet::CDaoStringDataSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 3;
    m_nDefaultType = dbOpenDynaset;
}

CDaoStringDataSet::~CDaoStringDataSet() = default;

QString CDaoStringDataSet::GetDefaultDBName() {
    return {};
}

QString CDaoStringDataSet::GetDefaultSQL() {
    return QStringLiteral("[StringData]");
}

// The number of calls must stay equal to m_nFields, here 3.
void CDaoStringDataSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    DFX_Byte(pFX, "[Program]", m_Program);
    DFX_Short(pFX, "[StrIndex]", m_StrIndex);
    DFX_Text(pFX, "[StrData]", m_StrData);
}
