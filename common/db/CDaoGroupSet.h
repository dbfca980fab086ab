// Recordset of table [Group]: one row per server group.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

class CDaoGroupSet : public CDaoRecordset {
public:
    explicit CDaoGroupSet(CDaoDatabase* pDatabase);
    ~CDaoGroupSet() override;

    int32_t m_Index = 0;
    QString m_Name;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
