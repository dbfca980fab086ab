/*
 * Describes one [ServerList] record to the recordset base class: it supplies the table name, the
 * default type and the pairing of each column with the member that holds its value.
 */
#include "common/db/CDaoServerListSet.h"

CDaoServerListSet::CDaoServerListSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 15;
    m_nDefaultType = dbOpenDynaset;
}

CDaoServerListSet::~CDaoServerListSet() = default;

QString CDaoServerListSet::GetDefaultDBName() {
    return {};
}

QString CDaoServerListSet::GetDefaultSQL() {
    return QStringLiteral("[ServerList]");
}

// The 15 calls match m_nFields, so a column added or removed here needs that count changed too.
// [LoginPW] alone goes through DFX_SecretText, and [Index] alone is marked DFX_AUTONUMBER.
void CDaoServerListSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    DFX_Long(pFX, "[GroupIndex]", m_GroupIndex);
    DFX_Long(pFX, "[Index]", m_Index, DFX_AUTONUMBER);
    DFX_Text(pFX, "[IP]", m_IP);
    DFX_Byte(pFX, "[IPType]", m_IPType);
    DFX_Text(pFX, "[MAC]", m_MAC);
    DFX_Text(pFX, "[Memo]", m_Memo);
    DFX_Text(pFX, "[Model]", m_Model);
    DFX_Text(pFX, "[Name]", m_Name);
    DFX_Text(pFX, "[LoginID]", m_LoginID);
    DFX_SecretText(pFX, "[LoginPW]", m_LoginPW);
    DFX_Byte(pFX, "[SWRUse]", m_SWRUse);
    DFX_Long(pFX, "[Port]", m_Port);
    DFX_Byte(pFX, "[Right]", m_Right);
    DFX_Byte(pFX, "[Type]", m_Type);
    DFX_Int64(pFX, "[LastDateTime]", m_LastDateTime);
}
