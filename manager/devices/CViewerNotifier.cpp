/*
 * Turns a change, given as kind, action and index, into one encoded record and sends it to a
 * window found by its title. BuildRecord reads the lists at the moment of the call, so a change
 * must be in them before NotifyViewer runs.
 */
#include "manager/devices/CViewerNotifier.h"

#include "common/CGroupInfo.h"
#include "manager/devices/CManagerLists.h"
#include "outside/Servoc/CInfoServer.h"

// The lists are borrowed and must outlive this object. Null is allowed and gives records with just
// the three numbers.
CViewerNotifier::CViewerNotifier(const CManagerLists* pLists) : m_pLists(pLists) {}

SERVERCHANGE_DATA CViewerNotifier::BuildRecord(int nKind, int nAction, int nIndex) const {
    SERVERCHANGE_DATA record;
    record.Kind = nKind;
    record.Action = nAction;
    record.Index = nIndex;
    // Other actions carry no members, so the index need not be in the lists any more.
    const bool filled =
        nAction == SERVERCHANGE_DATA::kAdded || nAction == SERVERCHANGE_DATA::kModified;
    if (!filled || m_pLists == nullptr) {
        return record;
    }
    // With unique indices one record matches; should several, the last one
    // read wins, as each match overwrites the one before.
    if (nKind == SERVERCHANGE_DATA::kGroup) {
        for (const CGroupInfo* group : m_pLists->GroupList()) {
            if (group->m_nIndex == nIndex) {
                record.GroupName = group->m_strName;
            }
        }
    } else if (nKind == SERVERCHANGE_DATA::kServer) {
        for (const CInfoServer* server : m_pLists->ServerList()) {
            if (server->m_nIndex != nIndex) {
                continue;
            }
            // Set on a match alone, so -1 here tells an index that was not found from a filled
            // record.
            record.ServerIndex = nIndex;
            record.GroupIndex = server->m_nGroupIndex;
            // The address typed or found, never the relay's.
            record.IP = server->m_strIP;
            record.IPType = server->m_byIPType;
            record.MAC = server->m_strMAC;
            record.Model = server->m_strModel;
            record.Name = server->m_strName;
            record.LoginID = server->m_strLoginID;
            record.LoginPW = server->m_strLoginPW;
            record.SWRUse = server->m_bySWRUse;
            record.Port = server->m_nPort;
            record.Right = server->m_byRight;
            record.Type = server->m_byType;
            record.Memo = server->m_strMemo;
        }
    }
    return record;
}

platform::WindowLinkStatus CViewerNotifier::NotifyViewer(int nKind, int nAction, int nIndex) const {
    // Built and sent in one call; nothing is kept for a later try.
    const QByteArray bytes = BuildRecord(nKind, nAction, nIndex).Encode();
    return platform::SendWindowCopyData(m_strTitle, 0, 0, bytes, m_nTimeoutMs).status;
}

// Takes effect from the next NotifyViewer call.
void CViewerNotifier::SetTarget(const QString& strTitle, int nTimeoutMs) {
    m_strTitle = strTitle;
    m_nTimeoutMs = nTimeoutMs;
}
