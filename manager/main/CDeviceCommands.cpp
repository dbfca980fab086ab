/*
 * Carries out the group and server buttons of the main window. Each handler first leaves in setup
 * mode or when its selection is missing, then asks or opens a dialog, and only then changes the
 * store. After that it brings the tree, the selection and the page in line with the store. The
 * deletions look up the item to select next before they remove anything, because the tree can't be
 * asked about an item that is gone.
 */
#include "manager/main/CDeviceCommands.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CGroupNameDlg.h"
#include "manager/devices/CGroupPage.h"
#include "manager/devices/CServerEditDlg.h"
#include "manager/devices/CVirtualServerDlg.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/main/CManagerButtons.h"
#include "manager/main/CManagerDlg.h"
#include "manager/main/CManagerTree.h"
#include "outside/Servoc/CInfoServer.h"

void CDeviceCommands::OnGroupAdd() {
    if (m_window.IsSetupMode()) {
        return;
    }
    CGroupNameDlg dlg(&m_window, &m_window);
    // A cancelled dialog and an empty name are treated alike: nothing is stored.
    if (dlg.exec() != QDialog::Accepted || dlg.m_strName.isEmpty()) {
        return;
    }
    CGroupInfo* group = m_window.Store().AddGroup(dlg.m_strName);
    m_window.Tree()->AddGroupItem(group);
    // The new group can raise the count from 1 to 2, which is when deleting becomes possible. On
    // other pages the button is left as it is.
    if (m_window.CurrentPage() == CManagerDlg::kGroupPage) {
        m_window.Buttons().EnableGroupDelete(m_window.Lists().GroupList().size());
    }
}

void CDeviceCommands::OnGroupRename() {
    CGroupInfo* group = m_window.SelectedGroup();
    if (m_window.IsSetupMode() || group == nullptr) {
        return;
    }
    CGroupNameDlg dlg(&m_window, &m_window);
    dlg.m_strName = group->m_strName;
    if (dlg.exec() != QDialog::Accepted || dlg.m_strName.isEmpty()) {
        return;
    }
    m_window.Store().RenameGroup(group, dlg.m_strName);
    // The name is already stored at this point, so a group without a tree item is still renamed.
    if (QTreeWidgetItem* item = CManagerTree::ItemOf(group->m_hTreeItem)) {
        item->setText(0, dlg.m_strName);
    }
    if (m_window.CurrentPage() == CManagerDlg::kGroupPage) {
        // Shows the same page again so that it picks up the new name.
        m_window.ShowPage(CManagerDlg::kGroupPage);
    }
}

void CDeviceCommands::OnGroupDelete() {
    if (m_window.IsSetupMode()) {
        return;
    }
    CGroupInfo* group = m_window.SelectedGroup();
    // Unlike renaming, deleting with no group selected tells the user why nothing happens.
    if (group == nullptr) {
        ManagerMessage(&m_window, UiText(168));
        return;
    }
    CManagerLists& lists = m_window.Lists();
    if (lists.GroupList().size() <= 1) {
        return;  // the last group stays
    }
    CManagerTree* tree = m_window.Tree();
    QTreeWidgetItem* item = CManagerTree::ItemOf(group->m_hTreeItem);
    // The child items of the tree decide whether to ask: an empty group is deleted without a
    // question.
    if (item != nullptr && item->childCount() > 0) {
        const QString question =
            UiText(169) + QStringLiteral("\r\n\r\n") + group->m_strName + UiText(207);
        if (ManagerMessage(&m_window, question, QMessageBox::Warning,
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
            return;
        }
    }
    // Must be found before the item is deleted below, as the neighbour is worked out from the
    // item's place in the tree.
    QTreeWidgetItem* next = CManagerTree::NeighbourOf(item);
    tree->setUpdatesEnabled(false);
    // The returned servers have left the store but are still used in the loop below, so they must
    // stay alive until it ends.
    const std::vector<CInfoServer*> removed = m_window.Store().DeleteGroup(group);
    for (CInfoServer* s : removed) {
        // Either sign of a connection is enough to close it: a connect mode other than 0, or a
        // session number of 0 or more.
        if (s->m_byConnectMode != 0 || s->m_nSession >= 0) {
            s->ServerClose();
        }
        // Clears the selection so that no later command or notice works on a removed server.
        if (s == m_window.SelectedServer()) {
            m_window.SetSelectedServer(nullptr);
        }
    }
    // Deleting a tree item also deletes its children, so the servers' items go with the group. A
    // null item is harmless here.
    delete item;
    tree->setUpdatesEnabled(true);
    m_window.SetSelectedGroup(nullptr);
    m_window.Buttons().EnableGroupDelete(lists.GroupList().size());
    // The selected record is set before the current item and the page, so both follow a valid
    // group. With no neighbour, no group stays selected.
    if (next != nullptr) {
        m_window.SetSelectedGroup(CManagerTree::RecordOf<CGroupInfo>(next));
        tree->setCurrentItem(next);
        m_window.ShowGroup();
    }
}

void CDeviceCommands::OnServerAdd() {
    if (m_window.IsSetupMode()) {
        return;
    }
    CServerEditDlg dlg(&m_window, &m_window);
    dlg.exec();
}

void CDeviceCommands::OnServerEdit() {
    CInfoServer* server = m_window.SelectedServer();
    if (m_window.IsSetupMode() || server == nullptr) {
        return;
    }
    // Type 0 opens the ordinary server dialog, any other type the virtual server dialog.
    if (server->m_byType == 0) {
        CServerEditDlg dlg(&m_window, server, &m_window);
        dlg.exec();
    } else {
        CVirtualServerDlg dlg(&m_window, server, &m_window);
        dlg.exec();
    }
}

void CDeviceCommands::OnServerDelete() {
    if (m_window.IsSetupMode()) {
        return;
    }
    // On the group page the ticks count and the selected server is ignored. No ticks means no
    // question.
    if (m_window.CurrentPage() == CManagerDlg::kGroupPage) {
        CGroupPage* page = m_window.GroupPage();
        if (page->TickedCount() == 0) {
            return;
        }
        if (ManagerMessage(&m_window, UiText(210), QMessageBox::Warning,
                           QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok) {
            page->DeleteTicked();
        }
        return;
    }
    CInfoServer* server = m_window.SelectedServer();
    if (server == nullptr) {
        return;
    }
    const QString question =
        UiText(170) + QStringLiteral("\r\n\r\n") + server->m_strName + UiText(207);
    if (ManagerMessage(&m_window, question, QMessageBox::Warning,
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return;
    }
    // The item, its parent and its neighbour are all read while the server still exists. After
    // DeleteServer neither the record nor its item may be touched.
    QTreeWidgetItem* item = CManagerTree::ItemOf(server->m_hTreeItem);
    QTreeWidgetItem* parent = item != nullptr ? item->parent() : nullptr;
    QTreeWidgetItem* next = parent != nullptr ? CManagerTree::NeighbourOf(item) : nullptr;
    m_window.DeleteServer(server);
    // The neighbour in the same group comes first. When the last server of a group goes, the group
    // itself is selected, and when the server had no item under a group, the selection is not
    // moved here.
    if (next != nullptr) {
        m_window.SetSelectedServer(CManagerTree::RecordOf<CInfoServer>(next));
        m_window.Tree()->setCurrentItem(next);
        m_window.ShowServer(false);
    } else if (parent != nullptr) {
        m_window.SetSelectedGroup(CManagerTree::RecordOf<CGroupInfo>(parent));
        m_window.Tree()->setCurrentItem(parent);
        m_window.ShowGroup();
    }
}

void CDeviceCommands::OnVirtualServerAdd() {
    if (m_window.IsSetupMode()) {
        return;
    }
    CVirtualServerDlg dlg(&m_window, &m_window);
    dlg.exec();
}
