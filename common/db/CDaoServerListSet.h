// Recordset of table [ServerList]: one row per device or virtual server.
// m_LoginPW holds the plain password; the table keeps it sealed (CLoginPwCipher).
// m_LastDateTime is 64-bit so that login times after 2038 survive.
#pragma once

#include <QString>

#include <cstdint>

#include "common/db/CDaoRecordset.h"

class CDaoServerListSet : public CDaoRecordset {
public:
    explicit CDaoServerListSet(CDaoDatabase* pDatabase);
    ~CDaoServerListSet() override;

    int32_t m_GroupIndex = 0;
    int32_t m_Index = 0;
    QString m_IP;
    uint8_t m_IPType = 0;
    QString m_MAC;
    QString m_Memo;
    QString m_Model;
    QString m_Name;
    QString m_LoginID;
    QString m_LoginPW;
    uint8_t m_SWRUse = 0;
    int32_t m_Port = 0;
    uint8_t m_Right = 0;
    uint8_t m_Type = 0;
    int64_t m_LastDateTime = 0;

    QString GetDefaultDBName() override;
    QString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;
};
