/*
 * Applies change notices, which arrive as blocks of bytes, to the device lists and to the server
 * tree if there is one. OnCopyData decodes and checks a block, Apply picks a handler by kind and
 * action, and the handler updates the record together with its tree item. The two refer to each
 * other: the record keeps the item's handle and the item carries the record as its data, so a
 * handler that deletes an item also nulls the handle. Type 1 servers, the virtual ones, have their
 * channel slots filled from the database as well.
 */
#include "viewer/lists/CServerChangeReceiver.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/ServerChangeData.h"
#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoException.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/lists/IServerTreeCtrl.h"
#include "viewer/lists/ServerTreeLook.h"

#include <algorithm>

namespace {

// The notice's numbers go into the record's members cut to their width, as
// the record keeps them.
void TakeServerFields(CInfoServer* s, const SERVERCHANGE_DATA& n) {
    // The record's index and group number are left out on purpose: ModifyServer still has to
    // compare the old group number with the notice's after this call.
    s->m_strName = n.Name;
    // The cast keeps the low eight bits, so an unfilled number of -1 is stored as 255.
    s->m_byType = static_cast<BYTE>(n.Type);
    s->m_strIP = n.IP;
    s->m_byIPType = static_cast<BYTE>(n.IPType);
    s->m_nPort = n.Port;
    s->m_strMAC = n.MAC;
    s->m_strModel = n.Model;
    s->m_bySWRUse = static_cast<BYTE>(n.SWRUse);
    s->m_strLoginID = n.LoginID;
    s->m_strLoginPW = n.LoginPW;
    s->m_byRight = static_cast<BYTE>(n.Right);
    s->m_strMemo = n.Memo;
}

}  // namespace

// Both are borrowed, so the lists must outlive the receiver. A null tree is allowed: the handlers
// then change just the lists.
CServerChangeReceiver::CServerChangeReceiver(CDeviceLists& lists, IServerTreeCtrl* tree)
    : m_lists(lists), m_tree(tree) {}

bool CServerChangeReceiver::IsNotice(const void* data, std::size_t size,
                                     const SERVERCHANGE_DATA& n) {
    // The manager never sends a record of zeros: the numbers it does not
    // fill are -1. Such a block read as "group 0 added" would add a group.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A block of size zero is turned away here too, because all_of is true for an empty range.
    if (std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    const bool kind = n.Kind == SERVERCHANGE_DATA::kGroup || n.Kind == SERVERCHANGE_DATA::kServer;
    const bool action = n.Action == SERVERCHANGE_DATA::kAdded ||
                        n.Action == SERVERCHANGE_DATA::kModified ||
                        n.Action == SERVERCHANGE_DATA::kDeleted;
    return kind && action;
}

// True means that the block was a notice and was handed to Apply, not that something changed: a
// change to a server that is not listed still gives true.
bool CServerChangeReceiver::OnCopyData(const void* data, std::size_t size) {
    if (data == nullptr) {
        return false;
    }
    const std::optional<SERVERCHANGE_DATA> notice =
        SERVERCHANGE_DATA::Decode(static_cast<const std::uint8_t*>(data), size);
    // The test for an empty result must come first, since IsNotice is given the decoded value.
    if (!notice || !IsNotice(data, size, *notice)) {
        return false;
    }
    Apply(*notice);
    return true;
}

bool CServerChangeReceiver::OnCopyData(const QByteArray& data) {
    return OnCopyData(data.constData(), static_cast<std::size_t>(data.size()));
}

void CServerChangeReceiver::Apply(const SERVERCHANGE_DATA& n) {
    if (n.Kind == SERVERCHANGE_DATA::kGroup) {
        switch (n.Action) {
            case SERVERCHANGE_DATA::kAdded:
                AddGroup(n);
                break;
            case SERVERCHANGE_DATA::kModified:
                RenameGroup(n);
                break;
            case SERVERCHANGE_DATA::kDeleted:
                DeleteGroup(n);
                break;
            default:
                break;
        }
    } else if (n.Kind == SERVERCHANGE_DATA::kServer) {
        switch (n.Action) {
            case SERVERCHANGE_DATA::kAdded:
                AddServer(n);
                break;
            case SERVERCHANGE_DATA::kModified:
                ModifyServer(n);
                break;
            case SERVERCHANGE_DATA::kDeleted:
                DeleteServer(n);
                break;
            default:
                break;
        }
    }
}

void CServerChangeReceiver::AddGroup(const SERVERCHANGE_DATA& n) {
    // A group the lists hold already (the same notice again) is only given
    // the notice's name: one group, one item.
    if (CGroupInfo* known = m_lists.FindGroup(n.Index)) {
        known->m_strName = n.GroupName;
        if (m_tree != nullptr && known->m_hTreeItem != nullptr) {
            m_tree->SetItemText(known->m_hTreeItem, known->m_strName);
            m_tree->Invalidate();
        } else if (m_tree != nullptr) {
            // A listed group without an item gets one now, and its handle is stored so that later
            // notices can find it.
            known->m_hTreeItem =
                m_tree->InsertItem(known->m_strName, kTreeImageGroup, known, nullptr);
        }
        return;
    }
    CGroupInfo* group = m_lists.NewGroup();
    group->m_nIndex = n.Index;
    group->m_strName = n.GroupName;
    if (m_tree != nullptr) {
        group->m_hTreeItem = m_tree->InsertItem(group->m_strName, kTreeImageGroup, group, nullptr);
    }
    m_lists.Groups().push_back(group);
}

void CServerChangeReceiver::RenameGroup(const SERVERCHANGE_DATA& n) {
    // Goes through the whole list instead of using FindGroup, so groups sharing the index are all
    // renamed. An unknown index changes nothing.
    for (CGroupInfo* group : m_lists.Groups()) {
        if (group->m_nIndex != n.Index) {
            continue;
        }
        group->m_strName = n.GroupName;
        if (m_tree != nullptr && group->m_hTreeItem != nullptr) {
            m_tree->SetItemText(group->m_hTreeItem, group->m_strName);
            m_tree->Invalidate();
        }
    }
}

void CServerChangeReceiver::DeleteGroup(const SERVERCHANGE_DATA& n) {
    if (m_tree != nullptr) {
        // Drawing is held back while items are deleted one by one. The function has no early
        // return, so the matching call at its end is reached in the normal flow.
        m_tree->SetRedraw(false);
    }
    std::vector<CGroupInfo*>& groups = m_lists.Groups();
    for (CGroupInfo* group : groups) {
        if (group->m_nIndex != n.Index || group->m_hTreeItem == nullptr || m_tree == nullptr) {
            continue;
        }
        // The group's servers are found through the children of its tree item, not through their
        // group numbers.
        for (HTREEITEM child : m_tree->GetChildItems(group->m_hTreeItem)) {
            // The data must be read before DeleteItem, while the item still exists.
            auto* server = static_cast<CInfoServer*>(m_tree->GetItemData(child));
            TakeOutOfServerList(server);
            m_tree->DeleteItem(child);
            if (server != nullptr) {
                // The server has left the list but is still owned by CDeviceLists, so writing to
                // it is valid; a session using it can go on.
                server->m_hTreeItem = nullptr;
            }
        }
        m_tree->DeleteItem(group->m_hTreeItem);
        group->m_hTreeItem = nullptr;
    }
    // Searches from the back to take out the same group that FindGroup would give. A reverse
    // iterator's base() lies one element further on, hence the next(): with indexes 5, 7, 5, 9 and
    // a notice for 5, last.base() is the 9 and next(last).base() is the second 5, which is erased.
    const auto last = std::find_if(groups.rbegin(), groups.rend(),
                                   [&](const CGroupInfo* g) { return g->m_nIndex == n.Index; });
    if (last != groups.rend()) {
        groups.erase(std::next(last).base());
    }
    if (m_tree != nullptr) {
        m_tree->SetRedraw(true);
    }
}

void CServerChangeReceiver::TakeOutOfServerList(const CInfoServer* server) {
    std::vector<CInfoServer*>& servers = m_lists.Servers();
    // A null or unlisted server matches nothing and leaves the list as it was, so DeleteGroup can
    // pass an item's data without checking it.
    servers.erase(std::remove(servers.begin(), servers.end(), server), servers.end());
}

void CServerChangeReceiver::DeleteServer(const SERVERCHANGE_DATA& n) {
    CInfoServer* server = m_lists.FindServer(n.Index);
    if (server == nullptr) {
        return;
    }
    if (m_tree != nullptr && server->m_hTreeItem != nullptr) {
        m_tree->DeleteItem(server->m_hTreeItem);
    }
    server->m_hTreeItem = nullptr;
    std::vector<CInfoServer*>& servers = m_lists.Servers();
    // The find cannot fail, as FindServer took the pointer from this same list; erasing end()
    // would be undefined. The object itself stays allocated.
    servers.erase(std::find(servers.begin(), servers.end(), server));
}

void CServerChangeReceiver::ModifyServer(const SERVERCHANGE_DATA& n) {
    CInfoServer* server = m_lists.FindServer(n.Index);
    if (server == nullptr) {
        return;
    }
    // Compared before TakeServerFields overwrites the old name; the image below is worked out
    // after it, from the new fields.
    const bool renamed = n.Name != server->m_strName;
    TakeServerFields(server, n);
    const int image = ServerTreeImageOf(*server);

    // A move to another group deletes the item and inserts a new one under the new parent. For a
    // server going from group 2 to group 5, the item under 2 goes and one under 5 is made. If
    // group 5 is not listed or has no item, the server stays in the list without an item, and its
    // group number is 5 all the same.
    if (n.GroupIndex != server->m_nGroupIndex) {
        if (m_tree != nullptr && server->m_hTreeItem != nullptr) {
            m_tree->DeleteItem(server->m_hTreeItem);
        }
        server->m_hTreeItem = nullptr;
        CGroupInfo* group = m_lists.FindGroup(n.GroupIndex);
        server->m_pGroup = group;
        server->m_nGroupIndex = n.GroupIndex;
        if (m_tree != nullptr && group != nullptr && group->m_hTreeItem != nullptr) {
            server->m_hTreeItem =
                m_tree->InsertItem(server->m_strName, image, server, group->m_hTreeItem);
            m_tree->Expand(group->m_hTreeItem);
        }
    }
    // Tests the handle again because the move above may have replaced it or left it null.
    if (m_tree != nullptr && server->m_hTreeItem != nullptr) {
        if (renamed) {
            m_tree->SetItemText(server->m_hTreeItem, server->m_strName);
            m_tree->Invalidate();
        }
        m_tree->SetItemImage(server->m_hTreeItem, image);
    }
    // The mapping is not part of the notice, so it is read again from the database after each
    // change to a virtual server.
    if (server->m_byType == 1) {
        ReadVirtualMapping(server);
    }
}

void CServerChangeReceiver::AddServer(const SERVERCHANGE_DATA& n) {
    // The same notice again changes the server the lists hold already.
    if (m_lists.FindServer(n.Index) != nullptr) {
        ModifyServer(n);
        return;
    }
    CInfoServer* server = m_lists.NewServer();
    server->m_nIndex = n.Index;
    server->m_nGroupIndex = n.GroupIndex;
    TakeServerFields(server, n);

    if (CGroupInfo* group = m_lists.FindGroup(n.GroupIndex)) {
        server->m_pGroup = group;
        if (m_tree != nullptr && group->m_hTreeItem != nullptr) {
            server->m_hTreeItem = m_tree->InsertItem(server->m_strName, ServerTreeImageOf(*server),
                                                     server, group->m_hTreeItem);
            m_tree->Expand(group->m_hTreeItem);
        }
    }
    // Listed before the mapping is read, so that FindServer can already find this server there.
    m_lists.Servers().push_back(server);

    // All 16 records first: a database failure while reading a virtual
    // server's mapping then leaves default records, never empty slots.
    for (int position = 0; position < CChannelInfo::kMaxPositions; ++position) {
        CChannelInfo* channel = m_lists.NewChannel();
        // The name counts from one and the index from zero: position 0 is named "1 CH" and
        // position 15 "16 CH".
        channel->m_strName = QStringLiteral("%1 CH").arg(position + 1);
        channel->m_nCHIndex = position;
        channel->m_pServer = server;
        channel->m_nServerIndex = server->m_nIndex;
        server->m_pChannel[position] = channel;
        m_lists.Channels().push_back(channel);
    }
    if (server->m_byType == 1) {
        ReadVirtualMapping(server);
    }
}

// Runs one query per slot and copies the row found into the slot's existing channel record. Gives
// true without a database, where nothing is read, and false after a database failure, where slots
// already handled keep their new values.
bool CServerChangeReceiver::ReadVirtualMapping(CInfoServer* server) {
    CDaoChannelSet* rs = m_lists.ChannelSet();
    if (rs == nullptr) {
        return true;
    }
    try {
        for (int position = 0; position < CChannelInfo::kMaxPositions; ++position) {
            rs->SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ?"),
                          {server->m_nIndex, position});
            // LoadChannels leaves its own sort on this shared recordset; it is dropped because a
            // query here is for a single slot.
            rs->m_strSort.clear();
            rs->Requery();
            auto* channel = static_cast<CChannelInfo*>(server->m_pChannel[position]);
            // A slot without a row keeps its record unchanged, such as the defaults from
            // AddServer. The slot can be null for a server loaded at start, since LoadChannels
            // fills just the slots that have rows.
            if (rs->GetRecordCount() <= 0 || channel == nullptr) {
                continue;
            }
            rs->MoveFirst();
            if (rs->m_UseChannel == 1) {
                channel->m_strName = rs->m_Name;
                channel->m_bUse = true;
                // Null when the real server is not listed; its number and channel are kept
                // regardless.
                channel->m_pRealServer = m_lists.FindServer(rs->m_Real_Server);
                channel->m_nRealServer = rs->m_Real_Server;
                channel->m_nRealCHIndex = rs->m_Real_CHIndex;
            } else {
                // A row not in use resets the slot, so a mapping that was switched off leaves no
                // old name or real server behind.
                channel->m_strName.clear();
                channel->m_bUse = false;
                channel->m_pRealServer = nullptr;
                channel->m_nRealServer = 0;
                channel->m_nRealCHIndex = 0;
            }
        }
        rs->Close();
    } catch (const CDaoException&) {
        rs->Close();
        return false;
    }
    return true;
}
