// The backup window of one channel: the program hands it the channel
// (BackConnect), the chosen range (SetBackupTime) and the folder
// (StartBackup); the window copies the channel's recordings into one file
// per ten-minute slot and reports each finished file to its parent with
// WM_BACKUP_FILE_DONE, its public members describing that file while the
// notice is handled. A file that cannot be written is reported with
// WM_BACKUP_WRITE_ERROR (BakvocNotices.h).
//
// The copying runs on a thread of its own; the window's calls and its
// notices belong to the user-interface thread.
#pragma once

#include "outside/Bakvoc/BakvocExport.h"
#include "outside/Bakvoc/BakvocNotices.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CBackupCopier;
class QThread;

class BAKVOC_API CKVXBackWnd : public QWidget {
public:
    // programFolder: the program's folder (the window keeps nothing there).
    CKVXBackWnd(const QString& programFolder, QWidget* parent);
    ~CKVXBackWnd() override;

    // Hands the window its channel. nType is 1 (a recorded stream over TCP).
    bool BackConnect(int nSession, int nServerIndex, const QString& strName,
                     const QString& strAddress, int nPort, int nChannel, int nType,
                     const QString& strChannelName, std::uint8_t byConnNo);
    // Seconds of the chosen begin and end; first marks the first chosen
    // channel of the backup.
    void SetBackupTime(long tBegin, long tEnd, bool bFirst);
    // Starts the copy into strFolder. False when the channel was never
    // handed over or a copy is under way.
    bool StartBackup(const QString& strFolder);
    // Ends the copy: what the device is sending is still taken for a moment,
    // then the open file is closed whole and reported. Always true.
    bool RecordEnd();

    // A copy runs, or reports of it have not been handled yet.
    bool IsBusy() const;
    // The text of the last write error.
    QString LastError() const { return m_strLastError; }

    // Read by the program after WM_BACKUP_FILE_DONE.
    int m_nServerIndex = 0;
    int m_nChannel = 0;
    QString m_strStartDate;
    QString m_strStartTime;
    QString m_strRecordData;
    QString m_strIsEvent;
    QString m_strRecordPath;
    // The time stamp of the file's last frame (seconds, the range's axis).
    std::int64_t m_tLastSecond = 0;

    // How long RecordEnd lets the stream deliver what is under way.
    static constexpr int kFinishGraceMs = 1000;

protected:
    bool event(QEvent* e) override;

private:
    QString m_strProgramFolder;
    int m_nSession = -1;
    QString m_strServerName;
    QString m_strAddress;
    int m_nPort = 0;
    QString m_strChannelName;
    std::uint8_t m_byConnNo = 0;
    bool m_bConnected = false;
    long m_tBegin = 0;
    long m_tEnd = 0;
    bool m_bFirst = false;
    QString m_strLastError;

    std::unique_ptr<QThread> m_thread;
    CBackupCopier* m_pCopier = nullptr;  // lives on m_thread
};
