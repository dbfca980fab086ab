/*
 * Ties the members to the columns of [Channel], from which CDaoRecordset builds its SQL. No column
 * is marked as autonumber, so the caller must set both key members before adding a row.
 */
#include "common/db/CDaoChannelSet.h"

CDaoChannelSet::CDaoChannelSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
    m_nFields = 6;
    m_nDefaultType = dbOpenDynaset;
}

CDaoChannelSet::~CDaoChannelSet() = default;

QString CDaoChannelSet::GetDefaultDBName() {
    return {};
}

QString CDaoChannelSet::GetDefaultSQL() {
    return QStringLiteral("[Channel]");
}

void CDaoChannelSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    DFX_Byte(pFX, "[CHIndex]", m_CHIndex);
    DFX_Long(pFX, "[ServerIndex]", m_ServerIndex);
    DFX_Text(pFX, "[Name]", m_Name);
    DFX_Byte(pFX, "[Real_CHIndex]", m_Real_CHIndex);
    DFX_Long(pFX, "[Real_Server]", m_Real_Server);
    DFX_Byte(pFX, "[UseChannel]", m_UseChannel);
}
