// Recordset of table [StringData]: user-interface texts of the three programs; read only.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

class CDaoStringDataSet : public CDaoRecordset {
public:
    explicit CDaoStringDataSet(CDaoDatabase* pDatabase);
    ~CDaoStringDataSet() override;

    uint8_t m_Program = 0;
    int16_t m_StrIndex = 0;
    QString m_StrData;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
