#include "manager/devices/CManagerLists.h"

#include "common/CGroupInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/db/CDaoException.h"
#include "viewer/db/CDaoGroupSet.h"
#include "viewer/db/CDaoServerListSet.h"
#include "viewer/db/DbErrors.h"

CManagerLists::CManagerLists() = default;

CManagerLists::~CManagerLists() = default;

bool CManagerLists::LoadGroups(CDaoDatabase* pDatabase) {
    m_groupList.clear();
    if (pDatabase == nullptr) {
        return false;
    }
    CDaoGroupSet set(pDatabase);
    try {
        set.m_strSort = QStringLiteral("[Index]");
        set.Open();
        for (; !set.IsEOF(); set.MoveNext()) {
            AddGroup(std::make_unique<CGroupInfo>(set.m_Index, set.m_Name));
        }
        set.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kGroupTableError, e));
        return false;
    }
    return true;
}

bool CManagerLists::LoadServers(CDaoDatabase* pDatabase) {
    m_serverList.clear();
    if (pDatabase == nullptr) {
        return false;
    }
    CDaoServerListSet set(pDatabase);
    try {
        set.m_strSort = QStringLiteral("[Index]");
        set.Open();
        for (; !set.IsEOF(); set.MoveNext()) {
            auto server = std::make_unique<CInfoServer>();
            server->m_nIndex = set.m_Index;
            server->m_nGroupIndex = set.m_GroupIndex;
            server->m_strName = set.m_Name;
            server->m_strModel = set.m_Model;
            server->m_byType = set.m_Type;
            server->m_byIPType = set.m_IPType;
            server->m_strIP = set.m_IP;
            server->m_strMAC = set.m_MAC;
            server->m_nPort = set.m_Port;
            server->m_strLoginID = set.m_LoginID;
            server->m_strLoginPW = set.m_LoginPW;  // the recordset opens the sealed form
            server->m_bySWRUse = set.m_SWRUse;
            server->m_byRight = set.m_Right;
            server->m_strMemo = set.m_Memo;
            server->m_tLastDateTime = set.m_LastDateTime;
            server->SetMaxChannel();
            server->m_pGroup = FindLastGroup(server->m_nGroupIndex);
            AddServer(std::move(server));
        }
        set.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
        return false;
    }
    return true;
}

CGroupInfo* CManagerLists::AddGroup(std::unique_ptr<CGroupInfo> group) {
    CGroupInfo* raw = group.get();
    m_groups.push_back(std::move(group));
    m_groupList.push_back(raw);
    return raw;
}

CInfoServer* CManagerLists::AddServer(std::unique_ptr<CInfoServer> server) {
    CInfoServer* raw = server.get();
    m_servers.push_back(std::move(server));
    m_serverList.push_back(raw);
    return raw;
}

CGroupInfo* CManagerLists::FindLastGroup(int nIndex) const {
    CGroupInfo* found = nullptr;
    for (CGroupInfo* group : m_groupList) {
        if (group->m_nIndex == nIndex) {
            found = group;
        }
    }
    return found;
}
