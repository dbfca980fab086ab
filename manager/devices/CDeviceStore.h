// The manager's changes to the device list: each goes to its database row
// and its in-memory record together and is then announced to a running
// viewer. The store knows nothing of trees or pages; the window updates
// those from what each call reports.
//
// Database habits: every operation opens its recordset, works and closes
// it; values reach conditions only as bound parameters; a failing table
// shows its own message and the in-memory side still changes. Without a
// database (it could not be opened) only memory changes.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CChannelInfo;
class CDaoDatabase;
class CGroupInfo;
class CInfoServer;
class CManagerLists;
class VirtualRows;

class CDeviceStore {
public:
    // The change notice (kind, action, index) of CViewerNotifier.
    using Notify = std::function<void(int kind, int action, int index)>;

    // The name of the group made when the Group table is empty.
    static QString DefaultGroupName();

    enum SaveResult { kSaved = 0, kNameTaken = 1, kMacTaken = 2, kAddressTaken = 3 };

    CDeviceStore(CManagerLists& lists, Notify notify);

    void SetDatabase(CDaoDatabase* pDatabase) { m_pDatabase = pDatabase; }
    CDaoDatabase* Database() const { return m_pDatabase; }
    CManagerLists& Lists() { return m_lists; }

    // Groups (with the default group and its notice when none is stored),
    // servers and channels, in this order.
    void LoadAll();
    bool LoadGroups();

    // Writes a server the dialogs filled in. A new one gets its Index from
    // its own insert, 16 channel rows "1 CH" to "16 CH" and (when real) the
    // added notice; an existing one is rewritten by Index without Model and
    // Type, loses its right when connectionChanged, and (when real) gets the
    // modified notice. Duplicates write nothing: a name taken by another row
    // (any case), for a real server a usable MAC taken, or without one the
    // address and port taken.
    int SaveServer(bool isNew, CInfoServer* server, bool groupChanged, bool connectionChanged);

    // A channel row (made only when none exists at that place) and its
    // record, appended to the channel list.
    CChannelInfo* AddChannelRow(int serverIndex, const QString& name, int chIndex);
    // Renames the channel and every virtual channel showing it, in rows and
    // in memory.
    void RenameChannel(CChannelInfo* channel, const QString& name);
    void DeleteChannel(CChannelInfo* channel);

    // No group has the name, compared without case.
    bool IsGroupNameFree(const QString& name);

    // Channels, row, notice, out of the list.
    bool DeleteServer(CInfoServer* server);
    CGroupInfo* AddGroup(const QString& name);
    void RenameGroup(CGroupInfo* group, const QString& name);
    // The group's servers go with it without notices of their own; the
    // servers removed.
    std::vector<CInfoServer*> DeleteGroup(CGroupInfo* group);
    void MoveServer(CInfoServer* server, CGroupInfo* group);

    // The sixteen channel records and rows of a virtual server from the
    // dialog's rows.
    void SaveVirtualChannels(CInfoServer* server, const VirtualRows& rows);

    // After an information login: the device's details go to the row when
    // the row exists and its MAC is the device's or unknown. `announced`
    // when the row's right was 0 (a notice went out).
    struct LoginStore {
        bool stored = false;
        bool announced = false;
    };
    LoginStore StoreLogin(CInfoServer* server, std::int64_t now);

    // A known right that is due for a check: 0 in memory and row, notice.
    void ResetRight(CInfoServer* server);
    // The relay's new address into the row only.
    void StoreRelayAddress(CInfoServer* server);

private:
    // A server's channel rows and its ServerList row; the lists and the
    // viewer's notice are the caller's.
    void DeleteServerRows(CInfoServer& server);
    void Announce(int kind, int action, int index) const;

    CManagerLists& m_lists;
    Notify m_notify;
    CDaoDatabase* m_pDatabase = nullptr;
};
