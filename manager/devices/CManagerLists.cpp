/*
 * Reads the group, server and channel tables into records and links them to each other. Groups
 * must be loaded first, then servers, then channels, because each step looks up its links in the
 * lists filled before it. Every record is held twice: an owning vector keeps it allocated, and a
 * plain pointer list is what callers walk and search. The Add methods append to both, while
 * clearing and removing touch only the pointer list, so addresses kept elsewhere stay valid until
 * this object is destroyed.
 */
#include "manager/devices/CManagerLists.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "outside/Servoc/CInfoServer.h"

#include <algorithm>

CManagerLists::CManagerLists() = default;

// Defined here, where the record types are complete; the unique_ptr members could not delete them
// with the header's forward declarations alone.
CManagerLists::~CManagerLists() = default;

bool CManagerLists::LoadGroups(CDaoDatabase* pDatabase) {
    // Empties only the pointer list. The old records stay in m_groups, so servers loaded earlier
    // still have a valid m_pGroup after a reload.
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
            // With no groups loaded this finds null, and the server then keeps its stored group
            // index and a null m_pGroup.
            CGroupInfo* group = FindGroup(server->m_nGroupIndex);
            if (group == nullptr && !m_groupList.empty()) {
                // A row whose group was removed outside the programs: shown
                // under the first group rather than lost from view.
                group = m_groupList.front();
                // The index has to follow the pointer, because CGroupPage::Fill picks servers by
                // m_nGroupIndex. A row with group 7, when only groups 1 and 2 exist, becomes a
                // server of group 1.
                server->m_nGroupIndex = group->m_nIndex;
            }
            server->m_pGroup = group;
            AddServer(std::move(server));
        }
        set.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
        return false;
    }
    return true;
}

bool CManagerLists::LoadChannels(CDaoDatabase* pDatabase) {
    m_channelList.clear();
    if (pDatabase == nullptr) {
        return false;
    }
    CDaoChannelSet set(pDatabase);
    try {
        set.m_strSort = QStringLiteral("[ServerIndex], [CHIndex]");
        set.Open();
        for (; !set.IsEOF(); set.MoveNext()) {
            auto channel = std::make_unique<CChannelInfo>();
            channel->m_strName = set.m_Name;
            channel->m_nCHIndex = set.m_CHIndex;
            channel->m_bUse = set.m_UseChannel == 1;
            // The search runs on after a match. If several servers share the index, each gets the
            // channel in its table and the last one becomes m_pServer. A channel whose server is
            // not in the list is still added, without this link.
            for (CInfoServer* server : m_serverList) {
                if (server->m_nIndex != set.m_ServerIndex) {
                    continue;
                }
                channel->m_pServer = server;
                channel->m_nServerIndex = set.m_ServerIndex;
                // A position of kMaxPositions or more gets no place in the server's table; the
                // channel is then found only through the channel list.
                if (set.m_CHIndex < CChannelInfo::kMaxPositions) {
                    server->m_pChannel[set.m_CHIndex] = channel.get();
                }
            }
            // Zero marks a channel that shows no other server's channel. Otherwise the three link
            // fields are set together, and only when the real server is in the list.
            if (set.m_Real_Server != 0) {
                for (CInfoServer* server : m_serverList) {
                    if (server->m_nIndex == set.m_Real_Server) {
                        channel->m_pRealServer = server;
                        channel->m_nRealServer = set.m_Real_Server;
                        channel->m_nRealCHIndex = set.m_Real_CHIndex;
                    }
                }
            }
            // Moving the unique_ptr leaves the record where it is, so the address stored in
            // m_pChannel above stays valid.
            AddChannel(std::move(channel));
        }
        set.Close();
    } catch (const CDaoException& e) {
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kChannelTableError, e));
        return false;
    }
    return true;
}

CGroupInfo* CManagerLists::AddGroup(std::unique_ptr<CGroupInfo> group) {
    // Taken before the move, which leaves the parameter null.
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

CChannelInfo* CManagerLists::AddChannel(std::unique_ptr<CChannelInfo> channel) {
    CChannelInfo* raw = channel.get();
    m_channels.push_back(std::move(channel));
    m_channelList.push_back(raw);
    return raw;
}

// Compares addresses, so null or a group not in the list changes nothing. Servers that point to
// the group are not touched; moving or removing them is the caller's part.
void CManagerLists::RemoveGroup(const CGroupInfo* group) {
    m_groupList.erase(std::remove(m_groupList.begin(), m_groupList.end(), group),
                      m_groupList.end());
}

// The server's channels stay in the channel list and keep pointing to it, so they need their own
// RemoveChannel calls.
void CManagerLists::RemoveServer(const CInfoServer* server) {
    m_serverList.erase(std::remove(m_serverList.begin(), m_serverList.end(), server),
                       m_serverList.end());
}

void CManagerLists::RemoveChannel(const CChannelInfo* channel) {
    m_channelList.erase(std::remove(m_channelList.begin(), m_channelList.end(), channel),
                        m_channelList.end());
}

// Runs through the whole list so that the last match wins, unlike FindServer, which stops at the
// first.
CGroupInfo* CManagerLists::FindGroup(int nIndex) const {
    CGroupInfo* found = nullptr;
    for (CGroupInfo* group : m_groupList) {
        if (group->m_nIndex == nIndex) {
            found = group;
        }
    }
    return found;
}

CInfoServer* CManagerLists::FindServer(int nIndex) const {
    for (CInfoServer* server : m_serverList) {
        if (server->m_nIndex == nIndex) {
            return server;
        }
    }
    return nullptr;
}

// Only compares addresses and never reads the record. A removed server gives false although it is
// still allocated.
bool CManagerLists::HasServer(const CInfoServer* server) const {
    return std::find(m_serverList.begin(), m_serverList.end(), server) != m_serverList.end();
}

bool CManagerLists::HasGroup(const CGroupInfo* group) const {
    return std::find(m_groupList.begin(), m_groupList.end(), group) != m_groupList.end();
}
