/*
 * Keeps one copier object on a worker thread and stands between it and the parent widget. The
 * setters only store the channel and the range; StartBackup packs them into a Source and runs
 * Start on the copier's thread, so later changes to the members leave that copy alone. Reports
 * travel the other way as notices to event(), which moves their content into the public members
 * and then tells the parent. BackConnect has to accept a channel before StartBackup does anything.
 */
#include "outside/Bakvoc/CKVXBackWnd.h"

#include "outside/Bakvoc/CBackupCopier.h"

#include <QMetaObject>
#include <QThread>

CKVXBackWnd::CKVXBackWnd(const QString& programFolder, QWidget* parent)
    : QWidget(parent), m_strProgramFolder(programFolder) {
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("Bakvoc copy"));
    m_pCopier = new CBackupCopier(this);
    m_pCopier->moveToThread(m_thread.get());
    // The copier lives on the worker thread, so it must be deleted there; Qt still carries out
    // this deferred delete while the thread is finishing.
    QObject::connect(m_thread.get(), &QThread::finished, m_pCopier, &QObject::deleteLater);
    m_thread->start();
}

CKVXBackWnd::~CKVXBackWnd() {
    // The copier closes its file whole on its own thread, then goes.
    CBackupCopier* copier = m_pCopier;
    // Blocking, because quit() could end the event loop before a merely queued Stop had its turn.
    // The same call made from the copier's own thread would deadlock.
    QMetaObject::invokeMethod(
        copier, [copier] { copier->Stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // The QThread object is destroyed right after this body, and Qt aborts the program if a thread
    // is still running then.
    m_thread->wait();
}

bool CKVXBackWnd::BackConnect(int nSession, int nServerIndex, const QString& strName,
                              const QString& strAddress, int nPort, int nChannel, int nType,
                              const QString& strChannelName, std::uint8_t byConnNo) {
    (void)nType;
    m_nSession = nSession;
    m_nServerIndex = nServerIndex;
    m_strServerName = strName;
    m_strAddress = strAddress;
    m_nPort = nPort;
    m_nChannel = nChannel;
    m_strChannelName = strChannelName;
    m_byConnNo = byConnNo;
    // The values above are stored even when the channel is refused: channel 17 returns false here,
    // and StartBackup then refuses too.
    m_bConnected = nChannel >= 1 && nChannel <= 16;
    return m_bConnected;
}

void CKVXBackWnd::SetBackupTime(long tBegin, long tEnd, bool bFirst) {
    m_tBegin = tBegin;
    m_tEnd = tEnd;
    m_bFirst = bFirst;
}

bool CKVXBackWnd::StartBackup(const QString& strFolder) {
    if (!m_bConnected || m_pCopier->Busy()) {
        return false;
    }
    CBackupCopier::Source source;
    source.serverIndex = m_nServerIndex;
    source.channel = m_nChannel;
    source.serverName = m_strServerName;
    source.cameraName = m_strChannelName;
    source.address = m_strAddress;
    // Each channel has a port of its own, counted up from the base port: base 7000 and channel 3
    // give 7003.
    source.port = m_nPort + m_nChannel;
    source.connection = m_byConnNo;
    source.folder = strFolder;
    source.begin = m_tBegin;
    source.end = m_tEnd;
    CBackupCopier* copier = m_pCopier;
    // The lambda carries its own copy of source. True tells the caller that Start has run, not
    // that a file was opened.
    QMetaObject::invokeMethod(
        copier, [copier, source] { copier->Start(source); }, Qt::BlockingQueuedConnection);
    return true;
}

bool CKVXBackWnd::RecordEnd() {
    CBackupCopier* copier = m_pCopier;
    // Queued, so the window does not freeze during the grace time; the last file's report arrives
    // later through event().
    QMetaObject::invokeMethod(
        copier, [copier] { copier->Finish(kFinishGraceMs); }, Qt::QueuedConnection);
    return true;
}

bool CKVXBackWnd::IsBusy() const {
    return m_pCopier->Busy() || m_pCopier->Pending() > 0;
}

bool CKVXBackWnd::event(QEvent* e) {
    platform::NoticeEvent* notice = platform::AsNotice(e);
    if (notice == nullptr) {
        return QWidget::event(e);
    }
    QObject* parent = parentWidget();
    if (notice->Message() == WM_BACKVOC_FILE_CLOSED) {
        auto block = notice->TakeValue<bakvoc::BackupFileInfo>();
        // Called for every report, even one without a block, and before the parent is told.
        m_pCopier->ReportTaken();
        if (block) {
            const bakvoc::BackupFileInfo& info = block->value;
            // Server index and channel are also what the next StartBackup reads.
            m_nServerIndex = info.serverIndex;
            m_nChannel = info.channel;
            m_strStartDate = info.startDate;
            m_strStartTime = info.startTime;
            m_strRecordData = info.recordData;
            m_strIsEvent = info.isEvent;
            m_strRecordPath = info.recordPath;
            m_tLastSecond = info.lastSecond;
            // Sent, not posted: the members describe this file only while
            // the parent handles it, and the next report may come at once.
            platform::SendNotice(parent, WM_BACKUP_FILE_DONE,
                                 reinterpret_cast<platform::WPARAM>(this), info.channel & 0xFF);
        }
        return true;
    }
    if (notice->Message() == WM_BACKVOC_WRITE_FAILED) {
        auto block = notice->TakeValue<QString>();
        m_pCopier->ReportTaken();
        // A missing block clears the old text, yet the parent still hears of the failure.
        m_strLastError = block ? block->value : QString();
        platform::SendNotice(parent, WM_BACKUP_WRITE_ERROR,
                             reinterpret_cast<platform::WPARAM>(this), m_nChannel);
        return true;
    }
    return QWidget::event(e);
}
