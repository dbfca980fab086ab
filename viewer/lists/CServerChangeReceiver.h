// The viewer's side of the manager's change notices: each notice
// (SERVERCHANGE_DATA) says which group or server was added, changed or
// deleted, and carries the record's new state, which is applied to the lists
// and the server tree. Only a virtual server's channel mapping is read from
// the database.
#pragma once

#include <QByteArray>

#include <cstddef>

class CDeviceLists;
class CInfoServer;
class IServerTreeCtrl;
struct SERVERCHANGE_DATA;

class CServerChangeReceiver {
public:
    // Without a tree only the lists change.
    explicit CServerChangeReceiver(CDeviceLists& lists, IServerTreeCtrl* tree = nullptr);

    void SetTree(IServerTreeCtrl* tree) { m_tree = tree; }

    // A data block that came with WM_COPYDATA. Only a block of exactly the
    // notice's size, not all zeros, of a known kind and action is a notice;
    // anything else is left alone. True when the block was taken as a
    // notice (whether or not it named a known record).
    bool OnCopyData(const void* data, std::size_t size);
    bool OnCopyData(const QByteArray& data);

    void Apply(const SERVERCHANGE_DATA& notice);

private:
    static bool IsNotice(const void* data, std::size_t size, const SERVERCHANGE_DATA& n);
    void AddGroup(const SERVERCHANGE_DATA& n);
    void RenameGroup(const SERVERCHANGE_DATA& n);
    void DeleteGroup(const SERVERCHANGE_DATA& n);
    void AddServer(const SERVERCHANGE_DATA& n);
    void ModifyServer(const SERVERCHANGE_DATA& n);
    void DeleteServer(const SERVERCHANGE_DATA& n);

    // Reads the mapping of the virtual server's 16 channel positions from
    // the Channel table into its channel records. False when the database
    // failed; the records keep what was set before.
    bool ReadVirtualMapping(CInfoServer* server);
    void TakeOutOfServerList(const CInfoServer* server);

    CDeviceLists& m_lists;
    IServerTreeCtrl* m_tree;
};
