// The main window's twelve buttons below the device tree: group add, name
// and delete (1001-1003), server add, edit and delete (1004-1006), setup
// (1007), virtual server add (1008), call viewer (1009), find devices
// (1010), password (1011) and exit (2). It makes and places them, gives
// them their texts and says which are enabled for what is selected; what a
// button does is the window's to say. The buttons are the window's direct
// children named "ctl_<id>", where the setup session finds them too.
#pragma once

#include <QRect>

#include <cstddef>

class QPushButton;
class QWidget;

class CManagerButtons {
public:
    // Makes the buttons in rows of three below the tree's rectangle; group
    // name and delete, server edit and delete and setup start disabled.
    CManagerButtons(QWidget* window, const QRect& treeRect);

    // Null for an id that is not a button of the window.
    QPushButton* Button(int id) const;

    // The texts from the UI string table.
    void SetButtonTexts();

    // A group is selected: its name button on, delete only while another
    // group remains; the server buttons off.
    void ForGroup(std::size_t groupCount);
    // A server is selected: the group buttons off, server edit and delete on.
    void ForServer();
    // No server is selected: server edit, delete and setup off.
    void NoServer();
    // Group delete only while another group remains.
    void EnableGroupDelete(std::size_t groupCount);

private:
    QWidget* m_pWindow;
};
