/*
 * Keeps the lists of groups, servers and channels in memory in step with their database tables,
 * and reports group and server changes to a callback as kind, action and index. Row work follows
 * one pattern: filter, open, test for the end, then edit or delete, and close; a database
 * exception is shown as a message and not passed on. Without a database the list changes are still
 * made in memory, while storing a login or a relay address does nothing. Server and group rows are
 * found by their index, channel rows by server index and position.
 */
#include "manager/devices/CDeviceStore.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/LoginChannelNames.h"
#include "manager/devices/ServerEntryCheck.h"
#include "manager/devices/VirtualRows.h"
#include "outside/Servoc/CInfoServer.h"

#include <QStringList>

namespace {

// These codes are the first two arguments of the notify callback, so receivers depend on their
// values: a deleted server arrives as 1, 2 and its index.
constexpr int kKindGroup = 0;
constexpr int kKindServer = 1;
constexpr int kAdded = 0;
constexpr int kModified = 1;
constexpr int kDeleted = 2;

void ShowError(const char* table, const CDaoException& e) {
    kxdb::ShowDbMessage(kxdb::FormatDbError(table, e));
}

// True when any row of the freshly opened or requeried set belongs to
// another server than `own` (-1 for a server that has no row yet).
bool AnyOtherRow(CDaoServerListSet& set, int own) {
    // A server's own row is no clash, so it can be saved again under its present name: with own 7,
    // row 7 alone gives false, while rows 7 and 9 give true. A negative own makes the first row
    // found a clash.
    for (; !set.IsEOF(); set.MoveNext()) {
        if (own < 0 || set.m_Index != own) {
            return true;
        }
    }
    return false;
}

// Fills the columns that adding and editing have in common. Type, model and right are not among
// them, so an ordinary edit leaves their stored values alone.
void WriteServerColumns(CDaoServerListSet& set, const CInfoServer& s) {
    set.m_GroupIndex = s.m_nGroupIndex;
    set.m_Name = s.m_strName;
    set.m_IPType = s.m_byIPType;
    set.m_IP = s.m_strIP;
    set.m_Port = s.m_nPort;
    set.m_MAC = s.m_strMAC;
    set.m_LoginID = s.m_strLoginID;
    set.m_LoginPW = s.m_strLoginPW;  // sealed by the recordset
    set.m_SWRUse = s.m_bySWRUse;
    set.m_Memo = s.m_strMemo.left(entrylimits::kMemo);
}

}  // namespace

QString CDeviceStore::DefaultGroupName() {
    return QString::fromUtf8("신규 서버");
}

CDeviceStore::CDeviceStore(CManagerLists& lists, Notify notify)
    : m_lists(lists), m_notify(std::move(notify)) {}

void CDeviceStore::Announce(int kind, int action, int index) const {
    if (m_notify) {
        m_notify(kind, action, index);
    }
}

void CDeviceStore::LoadAll() {
    LoadGroups();
    m_lists.LoadServers(m_pDatabase);
    m_lists.LoadChannels(m_pDatabase);
}

bool CDeviceStore::LoadGroups() {
    const bool ok = m_lists.LoadGroups(m_pDatabase);
    // The default group is added only after a load that succeeded and found none. A failed load
    // also leaves no groups to show, but says nothing about what the table holds.
    if (ok && m_lists.GroupList().empty()) {
        AddGroup(DefaultGroupName());
    }
    return ok;
}

// Looks for clashes first, writes the row second and updates the record's right last, so a taken
// name, MAC or address returns before anything is changed. The name is tested for every server,
// the other two only for real ones.
int CDeviceStore::SaveServer(bool isNew, CInfoServer* server, bool groupChanged,
                             bool connectionChanged) {
    (void)groupChanged;  // the group is in the record already; the window moves the item
    if (server == nullptr) {
        return kSaved;
    }
    // Type 0 is a real device. Other types need only a free name, and their saves are not
    // announced.
    const bool real = server->m_byType == 0;
    const int own = isNew ? -1 : server->m_nIndex;
    bool rowFound = isNew;
    if (m_pDatabase != nullptr) {
        CDaoServerListSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[Name] = ?"), {server->m_strName});
            set.Open();
            if (AnyOtherRow(set, own)) {
                set.Close();
                return kNameTaken;
            }
            if (real) {
                // A usable MAC is enough to tell devices apart, so IP and port are compared only
                // when there is none. Two devices behind one address can therefore both be stored
                // if their MACs differ.
                if (IsUsableMac(server->m_strMAC)) {
                    set.SetFilter(QStringLiteral("[MAC] = ?"), {server->m_strMAC});
                    set.Requery();
                    if (AnyOtherRow(set, own)) {
                        set.Close();
                        return kMacTaken;
                    }
                } else {
                    set.SetFilter(QStringLiteral("[IP] = ? AND [Port] = ?"),
                                  {server->m_strIP, server->m_nPort});
                    set.Requery();
                    if (AnyOtherRow(set, own)) {
                        set.Close();
                        return kAddressTaken;
                    }
                }
            }
            if (isNew) {
                set.SetFilter(QString());
                set.Requery();
                set.AddNew();
                WriteServerColumns(set, *server);
                set.m_Type = server->m_byType;
                set.m_Model = server->m_strModel;
                set.m_Right = server->m_byRight;
                set.Update();
                // The row's own key, never a read-back by name or address:
                // several rows may share an address.
                server->m_nIndex = static_cast<int>(set.GetLastAddedIndex());
            } else {
                set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
                set.Requery();
                rowFound = !set.IsEOF();
                if (rowFound) {
                    set.Edit();
                    WriteServerColumns(set, *server);
                    // A changed connection makes the stored right out of date. StoreLogin takes a
                    // right of 0 as its cue to fill in address, model and right again.
                    if (connectionChanged) {
                        set.m_Right = 0;
                    }
                    set.Update();
                }
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kServerListTableError, e);
        }
    }
    if (isNew) {
        // A new server gets a channel for each position at once. Names count from 1 and positions
        // from 0, so position 0 becomes "1 CH". The slots keep the pointers that DeleteServerRows
        // and StoreLogin later work through.
        for (int n = 0; n < CChannelInfo::kMaxPositions; ++n) {
            CChannelInfo* channel =
                AddChannelRow(server->m_nIndex, QStringLiteral("%1 CH").arg(n + 1), n);
            channel->m_pServer = server;
            server->m_pChannel[n] = channel;
        }
        if (real) {
            Announce(kKindServer, kAdded, server->m_nIndex);
        }
        return kSaved;
    }
    // The row to edit was not there, so the record's right stays and no change is announced.
    if (!rowFound) {
        return kSaved;
    }
    if (connectionChanged) {
        server->m_byRight = 0;
    }
    if (real) {
        Announce(kKindServer, kModified, server->m_nIndex);
    }
    return kSaved;
}

// Makes sure there is a row for this server and position, then hands a matching record to the
// lists, which own it from then on. If the position already has a row, no second one is written,
// and the record takes its name and use flag from the row instead of from the arguments.
CChannelInfo* CDeviceStore::AddChannelRow(int serverIndex, const QString& name, int chIndex) {
    auto record = std::make_unique<CChannelInfo>();
    record->m_nServerIndex = serverIndex;
    record->m_nCHIndex = chIndex;
    bool made = true;
    if (m_pDatabase != nullptr) {
        CDaoChannelSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ?"),
                          {serverIndex, chIndex});
            set.Open();
            if (set.IsEOF()) {
                set.AddNew();
                set.m_Name = name;
                set.m_ServerIndex = serverIndex;
                set.m_CHIndex = static_cast<uint8_t>(chIndex);
                set.m_UseChannel = 1;
                set.m_Real_Server = 0;
                set.m_Real_CHIndex = 0;
                set.Update();
            } else {
                // A row left at that place: the record shows what it holds.
                made = false;
                record->m_strName = set.m_Name;
                record->m_bUse = set.m_UseChannel == 1;
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kChannelTableError, e);
        }
    }
    if (made) {
        record->m_strName = name;
        record->m_bUse = true;
        record->m_nRealServer = 0;
        record->m_nRealCHIndex = 0;
    }
    return m_lists.AddChannel(std::move(record));
}

void CDeviceStore::RenameChannel(CChannelInfo* channel, const QString& name) {
    // Stopping at an unchanged name spares StoreLogin, which calls this for each position, a set
    // of row writes at every login.
    if (channel == nullptr || channel->m_strName == name) {
        return;
    }
    channel->m_strName = name;
    if (m_pDatabase != nullptr) {
        CDaoChannelSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ?"),
                          {channel->m_nServerIndex, channel->m_nCHIndex});
            set.Open();
            for (; !set.IsEOF(); set.MoveNext()) {
                set.Edit();
                set.m_Name = name;
                set.Update();
            }
            // Virtual channels carry a copy of the real channel's name, so their rows are changed
            // as well. Renaming position 2 of server 5 also renames the rows that hold 5 and 2 in
            // these columns.
            set.SetFilter(QStringLiteral("[Real_Server] = ? AND [Real_CHIndex] = ?"),
                          {channel->m_nServerIndex, channel->m_nCHIndex});
            set.Requery();
            for (; !set.IsEOF(); set.MoveNext()) {
                set.Edit();
                set.m_Name = name;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kChannelTableError, e);
        }
    }
    // The virtual channels in memory follow their rows.
    for (CChannelInfo* other : m_lists.ChannelList()) {
        // AddChannelRow gives a new record 0 as its real server, and SaveVirtualChannels gives an
        // unassigned place -1. The test for a value above 0 keeps both from being taken for a
        // virtual channel.
        if (other != channel && other->m_nRealServer == channel->m_nServerIndex &&
            other->m_nRealServer > 0 && other->m_nRealCHIndex == channel->m_nCHIndex) {
            other->m_strName = name;
        }
    }
}

void CDeviceStore::DeleteChannel(CChannelInfo* channel) {
    if (channel == nullptr) {
        return;
    }
    if (m_pDatabase != nullptr) {
        CDaoChannelSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ?"),
                          {channel->m_nServerIndex, channel->m_nCHIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Delete();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kChannelTableError, e);
        }
    }
    // The record goes last, because the row is looked up through its server index and position.
    m_lists.RemoveChannel(channel);
}

bool CDeviceStore::IsGroupNameFree(const QString& name) {
    // Names in memory are compared without regard to case, so "Gate" is taken when "gate" exists.
    if (m_pDatabase == nullptr) {
        for (const CGroupInfo* group : m_lists.GroupList()) {
            if (group->m_strName.compare(name, Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
        return true;
    }
    bool free = true;
    CDaoGroupSet set(m_pDatabase);
    try {
        set.SetFilter(QStringLiteral("[Name] = ?"), {name});
        set.Open();
        free = set.IsEOF();
        set.Close();
    } catch (const CDaoException& e) {
        ShowError(kxdb::kGroupTableError, e);
    }
    return free;
}

bool CDeviceStore::DeleteServer(CInfoServer* server) {
    if (server == nullptr) {
        return true;
    }
    DeleteServerRows(*server);
    Announce(kKindServer, kDeleted, server->m_nIndex);
    m_lists.RemoveServer(server);
    return true;
}

// Removes the server's channels from table and lists, then the server's own row. The server's
// record stays in the lists, so the caller has to follow with RemoveServer. Empty slots do no
// harm, as DeleteChannel returns at once on null.
void CDeviceStore::DeleteServerRows(CInfoServer& server) {
    for (void*& slot : server.m_pChannel) {
        DeleteChannel(static_cast<CChannelInfo*>(slot));
    }
    if (m_pDatabase == nullptr) {
        return;
    }
    CDaoServerListSet set(m_pDatabase);
    try {
        set.SetFilter(QStringLiteral("[Index] = ?"), {server.m_nIndex});
        set.Open();
        if (!set.IsEOF()) {
            set.Delete();
        }
        set.Close();
    } catch (const CDaoException& e) {
        ShowError(kxdb::kServerListTableError, e);
    }
}

CGroupInfo* CDeviceStore::AddGroup(const QString& name) {
    // Without a database the group keeps -1. Otherwise it takes the key of the row just added, by
    // which RenameGroup and DeleteGroup find that row again.
    int index = -1;
    if (m_pDatabase != nullptr) {
        CDaoGroupSet set(m_pDatabase);
        try {
            set.Open();
            set.AddNew();
            set.m_Name = name;
            set.Update();
            index = static_cast<int>(set.GetLastAddedIndex());
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kGroupTableError, e);
        }
    }
    CGroupInfo* group = m_lists.AddGroup(std::make_unique<CGroupInfo>(index, name));
    Announce(kKindGroup, kAdded, index);
    return group;
}

void CDeviceStore::RenameGroup(CGroupInfo* group, const QString& name) {
    if (group == nullptr) {
        return;
    }
    group->m_strName = name;
    if (m_pDatabase != nullptr) {
        CDaoGroupSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {group->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                set.m_Name = name;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kGroupTableError, e);
        }
    }
    Announce(kKindGroup, kModified, group->m_nIndex);
}

std::vector<CInfoServer*> CDeviceStore::DeleteGroup(CGroupInfo* group) {
    std::vector<CInfoServer*> removed;
    if (group == nullptr) {
        return removed;
    }
    // The servers are collected first and removed in a second loop, since removing one changes the
    // list being walked.
    for (CInfoServer* server : m_lists.ServerList()) {
        if (server->m_pGroup == group) {
            removed.push_back(server);
        }
    }
    for (CInfoServer* server : removed) {
        DeleteServerRows(*server);
        m_lists.RemoveServer(server);
    }
    if (m_pDatabase != nullptr) {
        CDaoGroupSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {group->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Delete();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kGroupTableError, e);
        }
    }
    // Only the group's deletion is announced. The servers that went with it are reported through
    // the return value.
    Announce(kKindGroup, kDeleted, group->m_nIndex);
    m_lists.RemoveGroup(group);
    return removed;
}

void CDeviceStore::MoveServer(CInfoServer* server, CGroupInfo* group) {
    if (server == nullptr || group == nullptr) {
        return;
    }
    // Pointer and index must change together: DeleteGroup finds a group's servers by the pointer,
    // while the index is what goes into the row.
    server->m_pGroup = group;
    server->m_nGroupIndex = group->m_nIndex;
    if (m_pDatabase != nullptr) {
        CDaoServerListSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                set.m_GroupIndex = group->m_nIndex;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kServerListTableError, e);
        }
    }
    Announce(kKindServer, kModified, server->m_nIndex);
}

// Brings the records and rows of a virtual server in line with the chosen channels, place by
// place. An assigned place takes the real channel's name, server index and position, and an
// unassigned one is blanked. Rows are edited but not added, so they must exist already, as they do
// once SaveServer has added the server.
void CDeviceStore::SaveVirtualChannels(CInfoServer* server, const VirtualRows& rows) {
    if (server == nullptr) {
        return;
    }
    for (int n = 0; n < VirtualRows::kRows; ++n) {
        auto* record = static_cast<CChannelInfo*>(server->m_pChannel[n]);
        const CChannelInfo* real = rows.At(n);
        if (record != nullptr) {
            record->m_nCHIndex = n;
            if (real != nullptr) {
                record->m_strName = real->m_strName;
                record->m_bUse = true;
                record->m_pRealServer = real->m_pServer;
                record->m_nRealServer = real->m_nServerIndex;
                record->m_nRealCHIndex = real->m_nCHIndex;
            } else {
                record->m_strName.clear();
                record->m_bUse = false;
                record->m_pRealServer = nullptr;
                // An unassigned place has -1 here but 0 in its row. RenameChannel accepts only
                // values above 0, so neither is mistaken for a real server.
                record->m_nRealServer = -1;
                record->m_nRealCHIndex = 0;
            }
        }
        if (m_pDatabase == nullptr) {
            continue;
        }
        CDaoChannelSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[ServerIndex] = ? AND [CHIndex] = ?"),
                          {server->m_nIndex, n});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                set.m_ServerIndex = server->m_nIndex;
                set.m_CHIndex = static_cast<uint8_t>(n);
                if (real != nullptr) {
                    set.m_Name = real->m_strName;
                    set.m_UseChannel = 1;
                    set.m_Real_Server = real->m_nServerIndex;
                    set.m_Real_CHIndex = static_cast<uint8_t>(real->m_nCHIndex);
                } else {
                    set.m_Name.clear();
                    set.m_UseChannel = 0;
                    set.m_Real_Server = 0;
                    set.m_Real_CHIndex = 0;
                }
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kChannelTableError, e);
        }
    }
}

// Saves what a login has shown about the device. The row is written first, and the record's time
// and the channel names follow only if that worked. The result's stored flag is set once the row
// is written, and its announced flag when the stored right was 0.
CDeviceStore::LoginStore CDeviceStore::StoreLogin(CInfoServer* server, std::int64_t now) {
    LoginStore result;
    if (server == nullptr || m_pDatabase == nullptr) {
        return result;
    }
    const bool relay = server->m_bySWRUse == 1;
    CDaoServerListSet set(m_pDatabase);
    try {
        set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
        set.Open();
        if (set.IsEOF()) {
            set.Close();
            return result;
        }
        // Both sides are put in upper case, so that a1 and A1 are no mismatch.
        const QString rowMac = set.m_MAC.toUpper();
        server->m_strMAC = server->m_strMAC.toUpper();
        // A row with an empty MAC or the unknown mark accepts whichever device answers; otherwise
        // the two MACs must agree.
        if (rowMac != server->m_strMAC && rowMac != QLatin1String(kUnknownMac) &&
            !rowMac.isEmpty()) {
            // Another device answers at this address: nothing of it is kept.
            set.Close();
            return result;
        }
        set.Edit();
        // A right of 0 is what SaveServer leaves after a connection change and ResetRight on
        // request, so address, model and right are all taken over now. Later logins leave model
        // and right alone and refresh the time and, through the relay, the address.
        if (set.m_Right == 0) {
            set.m_IPType = server->m_byIPType;
            set.m_IP = relay ? server->m_strSWRIP : server->m_strIP;
            set.m_Model = server->m_strModel;
            set.m_Right = server->m_byRight;
            result.announced = true;
        } else if (relay) {
            set.m_IP = server->m_strSWRIP;
        }
        set.m_LastDateTime = now;
        set.Update();
        set.Close();
        result.stored = true;
    } catch (const CDaoException& e) {
        ShowError(kxdb::kServerListTableError, e);
        return result;
    }
    server->m_tLastDateTime = now;
    if (result.announced) {
        Announce(kKindServer, kModified, server->m_nIndex);
    }
    // For a position beyond the end of the names, value gives an empty string, and RenameChannel
    // passes over null slots, so the loop needs no tests of its own. Each rename also reaches the
    // virtual channels that show this device.
    const QStringList names = LoginChannelNames(*server);
    for (int n = 0; n < CChannelInfo::kMaxPositions; ++n) {
        RenameChannel(static_cast<CChannelInfo*>(server->m_pChannel[n]), names.value(n));
    }
    return result;
}

// With the right cleared, the next StoreLogin takes in address, model and right again. The record
// is cleared and the change announced even without a database.
void CDeviceStore::ResetRight(CInfoServer* server) {
    if (server == nullptr) {
        return;
    }
    server->m_byRight = 0;
    if (m_pDatabase != nullptr) {
        CDaoServerListSet set(m_pDatabase);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                set.m_Right = 0;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(kxdb::kServerListTableError, e);
        }
    }
    Announce(kKindServer, kModified, server->m_nIndex);
}

// Writes only the address column and announces nothing. A server whose row is gone is passed over.
void CDeviceStore::StoreRelayAddress(CInfoServer* server) {
    if (server == nullptr || m_pDatabase == nullptr) {
        return;
    }
    CDaoServerListSet set(m_pDatabase);
    try {
        set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
        set.Open();
        if (!set.IsEOF()) {
            set.Edit();
            set.m_IP = server->m_strSWRIP;
            set.Update();
        }
        set.Close();
    } catch (const CDaoException& e) {
        ShowError(kxdb::kServerListTableError, e);
    }
}
