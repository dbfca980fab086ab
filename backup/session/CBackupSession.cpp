/*
 * Keeps one server's backup windows in step with its copy. CreateBackWnds fills the places,
 * BackConnectAll gives them the device's channels, SetSelection stores what to copy, and
 * StartBackupAll and RecordEndAll act on the windows in that stored mask. The calls need this
 * order, because missing windows are skipped silently and the start takes no selection of its own.
 */
#include "backup/session/CBackupSession.h"

#include "backup/session/BackupChannelName.h"
#include "outside/Bakvoc/CKVXBackWnd.h"
#include "outside/Servoc/CInfoServer.h"

#include <QWidget>

#include <algorithm>

CBackupSession::CBackupSession(QWidget* pDlg, int nSessionIndex, int nListItem)
    : m_pDlg(pDlg), m_nSessionIndex(nSessionIndex), m_nListItem(nListItem) {}

// The windows are also children of m_pDlg, so a session must be destroyed before the dialog's
// QWidget part deletes its children; otherwise they would be deleted twice.
CBackupSession::~CBackupSession() {
    for (CKVXBackWnd*& wnd : m_pBackWnd) {
        delete wnd;
        wnd = nullptr;
    }
}

// Fills only empty places, so a second call keeps the existing windows.
void CBackupSession::CreateBackWnds(const QString& strFolder) {
    for (CKVXBackWnd*& wnd : m_pBackWnd) {
        if (wnd != nullptr) {
            continue;
        }
        wnd = new CKVXBackWnd(strFolder, m_pDlg);
        wnd->setGeometry(0, 0, 0, 0);
        wnd->show();
    }
}

void CBackupSession::BackConnectAll(std::int64_t tRangeBegin, std::int64_t tRangeEnd,
                                    std::uint8_t byConnNo) {
    m_tRangeBegin = tRangeBegin;
    m_tRangeEnd = tRangeEnd;
    m_bConnected = 1;
    // This would drop a copy in progress, so OnRecRange does not call here while one runs.
    m_bRunning = 0;
    if (m_pServer == nullptr) {
        return;
    }
    const unsigned model = m_pServer->String2Model();
    const int count = ChannelCount(*m_pServer);
    for (int i = 0; i < count; ++i) {
        if (m_pBackWnd[static_cast<std::size_t>(i)] == nullptr) {
            continue;
        }
        m_pBackWnd[static_cast<std::size_t>(i)]->BackConnect(
            m_nSessionIndex, m_pServer->m_nIndex, m_pServer->m_strName, m_pServer->m_strIP,
            m_pServer->m_nPort, i + 1, 1, BackupChannelName(*m_pServer, i, model), byConnNo);
    }
}

// The smaller of the two counts, if the device told a usable one: told 4 of 16 gives 4, told 12 on
// a 9-channel model gives 9, told 0 gives the model's count.
int CBackupSession::ChannelCount(const CInfoServer& server) {
    const int model = ChannelCount(server.String2Model());
    const int told = server.m_nDeviceChannels;
    return told >= 1 && told < model ? told : model;
}

void CBackupSession::NoteCopied(int index, std::int64_t lastSecond) {
    if (index >= 0 && index < kChannels) {
        std::int64_t& to = m_tCopiedTo[static_cast<std::size_t>(index)];
        // The maximum is kept, so reports out of order cannot move the time back.
        to = std::max(to, lastSecond);
    }
}

void CBackupSession::SetSelection(std::uint16_t wMask, std::int64_t tBegin, std::int64_t tEnd) {
    m_wChannelMask = wMask;
    m_tBegin = tBegin;
    m_tEnd = tEnd;
}

// Resets what the last copy left before starting the windows; the -1 in m_nFirstPos makes the next
// progress report the new zero point.
void CBackupSession::StartBackupAll(const QString& strFolder) {
    m_bPaused = 0;
    m_bRunning = 1;
    m_bWriteFailed = 0;
    m_tCopiedTo.fill(0);
    m_nFirstPos = -1;
    m_nLastStarted = -1;
    for (int i = 0; i < kChannels; ++i) {
        CKVXBackWnd* wnd = m_pBackWnd[static_cast<std::size_t>(i)];
        if ((m_wChannelMask & (1u << i)) == 0 || wnd == nullptr) {
            continue;
        }
        // The last argument is true for the first window started: with mask 0x0006 index 1 gets
        // true and index 2 false.
        wnd->SetBackupTime(static_cast<long>(m_tBegin), static_cast<long>(m_tEnd),
                           m_nLastStarted == -1);
        wnd->StartBackup(strFolder);
        m_nLastStarted = i;
    }
}

// Ends the windows of the stored mask, so SetSelection must not change it during a copy.
void CBackupSession::RecordEndAll() {
    m_bPaused = 0;
    m_bConnected = 0;
    m_bRunning = 0;
    for (int i = 0; i < kChannels; ++i) {
        CKVXBackWnd* wnd = m_pBackWnd[static_cast<std::size_t>(i)];
        if ((m_wChannelMask & (1u << i)) != 0 && wnd != nullptr) {
            wnd->RecordEnd();
        }
    }
}

bool CBackupSession::AnyWindowBusy() const {
    for (CKVXBackWnd* wnd : m_pBackWnd) {
        if (wnd != nullptr && wnd->IsBusy()) {
            return true;
        }
    }
    return false;
}

CKVXBackWnd* CBackupSession::Window(int index) const {
    return index >= 0 && index < kChannels ? m_pBackWnd[static_cast<std::size_t>(index)] : nullptr;
}

// The null test matters because empty places are null too; without it a null window would match
// one.
int CBackupSession::IndexOf(const CKVXBackWnd* wnd) const {
    for (int i = 0; i < kChannels; ++i) {
        if (wnd != nullptr && m_pBackWnd[static_cast<std::size_t>(i)] == wnd) {
            return i;
        }
    }
    return -1;
}
