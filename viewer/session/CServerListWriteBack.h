// What a login tells about a server goes back where it is kept: its address,
// MAC, model and access right into its ServerList row (with the time of the
// login), and the device's channel names into the server's channel records.
#pragma once

class CDaoDatabase;
class CInfoServer;
class IViewerShell;

class CServerListWriteBack {
public:
    // database null: nothing is written; shell: the tree's picture of the
    // server follows its row.
    CServerListWriteBack(CDaoDatabase* database, IViewerShell& shell)
        : m_pDatabase(database), m_shell(shell) {}

    // The server's row after a login; infoConnection: the login of an
    // information connection, which writes a relayed server's relay address.
    void WriteBack(CInfoServer& server, bool infoConnection);
    // The channel records take the names the device sent, in the field its
    // model fills.
    static void RenameChannels(CInfoServer& server);

private:
    CDaoDatabase* m_pDatabase;
    IViewerShell& m_shell;
};
