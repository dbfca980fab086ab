// Recordset of table [Channel]: one row per channel of a server; (ServerIndex, CHIndex) names a
// row.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

class CDaoChannelSet : public CDaoRecordset {
public:
    explicit CDaoChannelSet(CDaoDatabase* pDatabase);
    ~CDaoChannelSet() override;

    uint8_t m_CHIndex = 0;
    int32_t m_ServerIndex = 0;
    QString m_Name;
    uint8_t m_Real_CHIndex = 0;
    int32_t m_Real_Server = 0;
    uint8_t m_UseChannel = 0;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
