/*
 * Turns the rows of three tables into objects linked by pointer: a load runs its sorted query,
 * makes an object for each row it keeps and resolves the row's index numbers through the lists
 * already filled. That is why groups must be loaded before servers, and servers before channels.
 * Owning is kept apart from listing: the New functions store an object in an owning vector while
 * the lists hold bare pointers, so clearing a list frees nothing.
 */
#include "viewer/lists/CDeviceLists.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "outside/Servoc/CInfoServer.h"

namespace {

bool HaveDatabase(const CDaoDatabase* db) {
    return db != nullptr && db->IsOpen();
}

// Opens the recordset sorted, or runs its query again when already open.
void OpenSorted(CDaoRecordset& rs, const QString& sort) {
    // The change receiver shares the Channel recordset and sets a filter for a single slot on it;
    // without this reset a later load could read one row instead of the whole table.
    rs.SetFilter(QString());
    rs.m_strSort = sort;
    rs.Requery();
}

}  // namespace

CDeviceLists::CDeviceLists(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

// Sessions and trees are gone by now; the servers go last, after the records
// that point at them.
CDeviceLists::~CDeviceLists() {
    // The database is borrowed and not deleted here. The recordsets made from it go first, then
    // the bare pointers, then the objects they pointed at.
    m_pChannelSet.reset();
    m_pServerSet.reset();
    m_pGroupSet.reset();
    m_channels.clear();
    m_servers.clear();
    m_groups.clear();
    m_ownedChannels.clear();
    m_ownedGroups.clear();
    m_ownedServers.clear();
}

void CDeviceLists::SetDatabase(CDaoDatabase* pDatabase) {
    // Each recordset was made for the old database pointer, so it is dropped and made anew on its
    // next use. The lists keep their contents until a load is called.
    m_pChannelSet.reset();
    m_pServerSet.reset();
    m_pGroupSet.reset();
    m_pDatabase = pDatabase;
}

CGroupInfo* CDeviceLists::NewGroup() {
    // The returned pointer stays valid while the vector grows, since growth moves the unique_ptr
    // and not the group it holds.
    m_ownedGroups.push_back(std::make_unique<CGroupInfo>());
    return m_ownedGroups.back().get();
}

CInfoServer* CDeviceLists::NewServer() {
    m_ownedServers.push_back(std::make_unique<CInfoServer>());
    return m_ownedServers.back().get();
}

CChannelInfo* CDeviceLists::NewChannel() {
    m_ownedChannels.push_back(std::make_unique<CChannelInfo>());
    return m_ownedChannels.back().get();
}

CGroupInfo* CDeviceLists::FindGroup(int nIndex) const {
    CGroupInfo* found = nullptr;
    // The search runs on past a match: with indexes 3, 5, 3 a search for 3 gives the third group.
    for (CGroupInfo* g : m_groups) {
        if (g->m_nIndex == nIndex) {
            found = g;
        }
    }
    return found;
}

CInfoServer* CDeviceLists::FindServer(int nIndex) const {
    for (CInfoServer* s : m_servers) {
        if (s->m_nIndex == nIndex) {
            return s;
        }
    }
    return nullptr;
}

bool CDeviceLists::LoadGroups() {
    // Old groups stay allocated, so servers loaded earlier still point at live objects until
    // LoadServers links them again.
    m_groups.clear();
    if (!HaveDatabase(m_pDatabase)) {
        return false;
    }
    try {
        if (!m_pGroupSet) {
            m_pGroupSet = std::make_unique<CDaoGroupSet>(m_pDatabase);
        }
        CDaoGroupSet& rs = *m_pGroupSet;
        OpenSorted(rs, QStringLiteral("[Index]"));
        if (rs.GetRecordCount() > 0) {
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
                CGroupInfo* group = NewGroup();
                group->m_nIndex = rs.m_Index;
                group->m_strName = rs.m_Name;
                m_groups.push_back(group);
            }
        }
        rs.Close();
    } catch (const CDaoException& e) {
        m_pGroupSet.reset();
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kGroupTableError, e));
        return false;
    }
    return true;
}

bool CDeviceLists::LoadServers() {
    m_servers.clear();
    if (!HaveDatabase(m_pDatabase)) {
        return false;
    }
    try {
        if (!m_pServerSet) {
            m_pServerSet = std::make_unique<CDaoServerListSet>(m_pDatabase);
        }
        CDaoServerListSet& rs = *m_pServerSet;
        OpenSorted(rs, QStringLiteral("[Index]"));
        if (rs.GetRecordCount() > 0) {
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
                CInfoServer* server = NewServer();
                server->m_nIndex = rs.m_Index;
                server->m_nGroupIndex = rs.m_GroupIndex;
                server->m_strName = rs.m_Name;
                server->m_strModel = rs.m_Model;
                server->m_byType = rs.m_Type;
                server->m_byIPType = rs.m_IPType;
                server->m_strIP = rs.m_IP;
                server->m_strMAC = rs.m_MAC;
                server->m_nPort = rs.m_Port;
                server->m_strLoginID = rs.m_LoginID;
                // The recordset hands over the password already opened.
                server->m_strLoginPW = rs.m_LoginPW;
                server->m_bySWRUse = rs.m_SWRUse;
                server->m_byRight = rs.m_Right;
                server->m_strMemo = rs.m_Memo;
                server->m_tLastDateTime = rs.m_LastDateTime;
                // Null when no listed group has that index; the server is listed all the same and
                // keeps the group number.
                server->m_pGroup = FindGroup(server->m_nGroupIndex);
                server->SetMaxChannel();
                m_servers.push_back(server);
            }
        }
        rs.Close();
    } catch (const CDaoException& e) {
        m_pServerSet.reset();
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
        return false;
    }
    return true;
}

bool CDeviceLists::LoadChannels() {
    if (!HaveDatabase(m_pDatabase)) {
        return false;
    }
    try {
        CDaoChannelSet* rs = ChannelSet();
        if (m_servers.empty()) {
            return true;
        }
        m_channels.clear();
        OpenSorted(*rs, QStringLiteral("[ServerIndex]"));
        if (rs->GetRecordCount() > 0) {
            for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
                // Servers have 16 channel slots; a row beyond them is damage.
                if (rs->m_CHIndex >= CChannelInfo::kMaxPositions) {
                    // The index picks the slot in m_pChannel below, so this check keeps that write
                    // in range: 15 is the last index kept, 16 is skipped.
                    continue;
                }
                CChannelInfo* channel = NewChannel();
                channel->m_strName = rs->m_Name;
                channel->m_nCHIndex = rs->m_CHIndex;
                channel->m_bUse = rs->m_UseChannel == 1;
                // A row whose server is not listed still ends up in m_channels, but in no server's
                // slot. When two rows name the same slot, the later one takes it and both stay
                // listed.
                for (CInfoServer* server : m_servers) {
                    if (server->m_nIndex == rs->m_ServerIndex) {
                        channel->m_pServer = server;
                        channel->m_nServerIndex = server->m_nIndex;
                        server->m_pChannel[channel->m_nCHIndex] = channel;
                    }
                }
                // Zero means no real server. Any other number is kept even when FindServer gives
                // null for it.
                if (rs->m_Real_Server != 0) {
                    channel->m_pRealServer = FindServer(rs->m_Real_Server);
                    channel->m_nRealServer = rs->m_Real_Server;
                    channel->m_nRealCHIndex = rs->m_Real_CHIndex;
                }
                m_channels.push_back(channel);
            }
        }
        rs->Close();
    } catch (const CDaoException& e) {
        m_pChannelSet.reset();
        kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kChannelTableError, e));
        return false;
    }
    return true;
}

void CDeviceLists::LoadAll() {
    LoadGroups();
    LoadServers();
    LoadChannels();
}

// Gives the recordset as its last user left it, so a caller sets its own filter and sort and calls
// Requery before reading.
CDaoChannelSet* CDeviceLists::ChannelSet() {
    if (!HaveDatabase(m_pDatabase)) {
        return nullptr;
    }
    if (!m_pChannelSet) {
        m_pChannelSet = std::make_unique<CDaoChannelSet>(m_pDatabase);
    }
    return m_pChannelSet.get();
}

void CDeviceLists::DiscardChannelSet() {
    // A pointer got earlier from ChannelSet dangles after this; ask for it again.
    m_pChannelSet.reset();
}
