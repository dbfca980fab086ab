// Bakmor's one dialog (dialog 102, caption "Bakmor"): the DVRs of the shared
// database, the channel buttons, the time range and the folder, and the
// backup sessions they drive. Controls carry the object names ctl_<id>.
//
// The dialog's own controls and their states are in CBackupDlg.cpp; the
// notices of Servoc and Bakvoc and the buttons that start, pause and stop a
// backup are in CBackupDlgFlow.cpp.
#pragma once

#include "backup/session/CBackupSession.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CButtonCol;
class CDaoDatabase;
class CDaoRecordInfoSet;
class CDaoServerListSet;
class CInfoServer;
class CKCBusyProgressCtrl;
class CKVXBackWnd;
class QDateEdit;
class QLabel;
class QPushButton;
class QSystemTrayIcon;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
namespace platform {
class Settings;
class WindowLinkListener;
}  // namespace platform

class CBackupDlg : public QDialog {
    Q_OBJECT

public:
    // Message boxes go through this, so the program's flow can be driven
    // without a person (tests, tools); the folder browser has its own
    // runner (CXSBrowseFolder::SetRunner).
    using MessageSink = std::function<void(const QString& text, bool exclamation)>;

    // programFolder: with a trailing '/'; settings: the Config store.
    CBackupDlg(const QString& programFolder, platform::Settings* settings,
               QWidget* parent = nullptr);
    ~CBackupDlg() override;

    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // Button 2 and the window's close end every backup first (CloseAll);
    // Enter never ends the dialog.
    void reject() override;
    void accept() override;

    // Start-up (OnInitDialog): database, texts, list, folder, timer.
    void OnInitDialog();

    // --- the dialog's own operations ---
    bool OpenDatabase();
    void LoadServers();
    void LoadStrings();
    void OnClickServerList(int item);
    void ShowServerState(int item);
    void OnChannelButton(int id);
    void OnChannelNone();
    void OnChannelAll();
    void OnFolderButton();
    void OnHide();
    void OnShowProgram();
    void OnAbout();
    // Listens under the caption, so the viewer finds a running Bakmor and
    // brings it to the front instead of starting a second one.
    bool ListenForSiblings();

    // --- the flow ---
    void OnGetInfo();
    void OnBackupStart();
    void OnBackupPause();
    void OnBackupStop();
    void OnKeepAlive();
    // Stops every backup, closes every connection and waits until every
    // finished file has its row.
    void CloseAll();

    // The recorded-range and status texts as shown.
    QString StatusText() const;
    QString RangeText(bool end) const;
    bool RangeTextHighlighted() const;

    // The tables.
    std::vector<CInfoServer*> m_servers;  // owned
    std::vector<std::unique_ptr<CBackupSession>> m_sessions;
    QStringList m_texts;  // UI texts of Program 1

    QString m_strProgramFolder;
    QString m_strBackupFolder;
    std::uint16_t m_wChannelMask = 0;
    std::uint8_t m_bBackupRunning = 0;
    int m_nSelected = -1;
    std::uint8_t m_bHasSession = 0;

    // Reads the pickers as the backup takes them (seconds, local time).
    std::int64_t PickedBegin() const;
    std::int64_t PickedEnd() const;
    void SetPickers(std::int64_t begin, std::int64_t end);

    // BACKUP_END code of a copy the device sent whole.
    static constexpr int kBackupEndFinished = 2;
    // The text that tells how far each chosen channel was copied when the
    // device went away in the middle of a copy.
    static QString EarlyEndText(const CBackupSession& session);
    // Rows of finished files that the table has not taken yet.
    std::size_t PendingRowCount() const { return m_pendingRows.size(); }

    static constexpr int kKeepAliveMs = 3000;
    static constexpr int kEarlyEndPollMs = 50;
    static constexpr int kCloseWaitMs = 30;
    // How long closing waits for the last files of the backup windows.
    static constexpr int kDrainMs = 5000;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void BuildControls();
    void ApplyTexts();
    QString Text(int n) const;
    void SetStatus(const QString& text);
    void SetChannelButton(int index, int dbIndex, int status, unsigned colour);
    void ResetChannelButtons();
    void EnableButtons(std::initializer_list<int> ids, bool on);
    void ShowRange(const CBackupSession& session);
    void Message(const QString& text, bool exclamation = false);
    CInfoServer* ServerAt(int item) const;
    CBackupSession* SessionOf(const CInfoServer* server) const;
    bool AnySessionRunning() const;
    void RefreshRangeColours();

    // Notice handlers.
    void OnServerSocket(std::uintptr_t socket, std::intptr_t lParam);
    void OnLoginFail(CInfoServer* server, std::intptr_t lParam);
    void OnRecRange(CInfoServer* server, const void* range);
    void OnBackupReply(CInfoServer* server, std::intptr_t lParam);
    void OnBackupEnd(CInfoServer* server, std::intptr_t lParam);
    void OnBackupProgress(std::uintptr_t serverIndex, std::intptr_t position);
    void OnBackupFileDone(CKVXBackWnd* wnd, std::intptr_t lParam);
    void OnBackupWriteError(CKVXBackWnd* wnd, std::intptr_t lParam);
    void OnServerClosed(CInfoServer* server, std::intptr_t lParam);
    void ReportEarlyEnd(int sessionIndex);
    // Adds the queued rows; false when one could not be added (it stays).
    bool AddPendingRows();

    // A finished file's RecordInfo row, kept until the table has it.
    struct PendingRow {
        int serverIndex = 0;
        int channel = 0;
        std::uint8_t chIndex = 0;
        QString startDate;
        QString startTime;
        QString recordData;
        QString isEvent;
        QString saveFolder;
        QString fileName;
    };
    std::deque<PendingRow> m_pendingRows;
    bool m_bRowErrorShown = false;

    platform::Settings* m_pSettings;
    MessageSink m_messageSink;

    std::unique_ptr<CDaoDatabase> m_pDatabase;
    std::unique_ptr<CDaoRecordInfoSet> m_pRecordInfoSet;
    std::recursive_mutex m_recordInfoLock;
    std::int64_t m_tRangeShownBegin = 0;
    std::int64_t m_tRangeShownEnd = 0;
    int m_nKeepAliveTimer = 0;
    bool m_bClosed = false;

    QTreeWidget* m_pList = nullptr;
    std::vector<CButtonCol*> m_channelButtons;
    QDateEdit* m_pBeginDate = nullptr;
    QTimeEdit* m_pBeginTime = nullptr;
    QDateEdit* m_pEndDate = nullptr;
    QTimeEdit* m_pEndTime = nullptr;
    QLabel* m_pRangeBegin = nullptr;
    QLabel* m_pRangeEnd = nullptr;
    QLabel* m_pStatus = nullptr;
    QLabel* m_pFolder = nullptr;
    CKCBusyProgressCtrl* m_pProgress = nullptr;
    QSystemTrayIcon* m_pTray = nullptr;
    QWidget* m_pTrayFallback = nullptr;
    std::unique_ptr<platform::WindowLinkListener> m_pLink;
};
