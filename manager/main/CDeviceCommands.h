// What the main window's group and server buttons do: add, rename and delete
// a group (1001-1003), add, edit and delete a server (1004-1006) and add a
// virtual server (1008). None of them works in setup mode. The dialogs they
// open save through the window (IManagerHost); the tree, the selection and
// the pages follow here.
#pragma once

class CManagerDlg;

class CDeviceCommands {
public:
    explicit CDeviceCommands(CManagerDlg& window) : m_window(window) {}

    void OnGroupAdd();
    void OnGroupRename();
    // Asks first when the group has servers; its servers go with it and the
    // next group is selected. The last group stays.
    void OnGroupDelete();
    void OnServerAdd();
    void OnServerEdit();
    // On the group page: the ticked servers; else the selected one, after
    // asking, and the next server (or the group) is selected.
    void OnServerDelete();
    void OnVirtualServerAdd();

private:
    CManagerDlg& m_window;
};
