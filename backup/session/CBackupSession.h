// One Get info request of the backup program: the server it talks to, the
// sixteen backup windows (window n copies channel n + 1), the recorded range
// the device reported and the selection being copied.
//
// The dialog keeps every session it made for the life of the program; a
// server's current session is the one at its m_nSession.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class CInfoServer;
class CKVXBackWnd;
class QWidget;

class CBackupSession {
public:
    static constexpr int kChannels = 16;

    CBackupSession(QWidget* pDlg, int nSessionIndex, int nListItem);
    virtual ~CBackupSession();
    CBackupSession(const CBackupSession&) = delete;
    CBackupSession& operator=(const CBackupSession&) = delete;

    // Makes the sixteen windows as children of the dialog.
    void CreateBackWnds(const QString& strFolder);
    // Hands the channels to the windows (9 for model 0x8003, else 16).
    void BackConnectAll(std::int64_t tRangeBegin, std::int64_t tRangeEnd, std::uint8_t byConnNo);
    void SetPaused(bool bPaused) { m_bPaused = bPaused ? 1 : 0; }
    void SetSelection(std::uint16_t wMask, std::int64_t tBegin, std::int64_t tEnd);
    void StartBackupAll(const QString& strFolder);
    void RecordEndAll();

    // Channels a server of this model offers.
    static int ChannelCount(unsigned model) { return model == 0x8003 ? 9 : kChannels; }
    // Channels the server offers: as many as its login said the unit has,
    // never more than its model has; the model's count when it said none.
    static int ChannelCount(const CInfoServer& server);
    // Takes a finished file's last copied second for channel index i.
    void NoteCopied(int index, std::int64_t lastSecond);

    // A window still copies, or its reports have not been handled.
    bool AnyWindowBusy() const;
    // The session's window, or null.
    CKVXBackWnd* Window(int index) const;
    // The index of a window of this session, or -1.
    int IndexOf(const CKVXBackWnd* wnd) const;

    QWidget* m_pDlg;
    int m_nSessionIndex;
    int m_nListItem;
    int m_nFirstPos = -1;
    int m_nLastStarted = -1;
    int m_nDuration = 0;
    CInfoServer* m_pServer = nullptr;
    std::uint8_t m_bPaused = 0;
    std::uint8_t m_bWindows = 0;
    std::uint8_t m_bConnected = 0;
    std::uint8_t m_bRunning = 0;
    std::array<CKVXBackWnd*, kChannels> m_pBackWnd{};
    std::uint16_t m_wChannelMask = 0;
    std::int64_t m_tBegin = 0;
    std::int64_t m_tEnd = 0;
    std::int64_t m_tRangeBegin = 0;
    std::int64_t m_tRangeEnd = 0;
    // A window of this copy could not write; the stop was asked once.
    std::uint8_t m_bWriteFailed = 0;
    // Per channel index: the last second held by a whole file of this copy
    // (local time; 0: none yet).
    std::array<std::int64_t, kChannels> m_tCopiedTo{};
};
