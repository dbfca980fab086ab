// The viewer's main window (dialog 102, "Kestrin"): it builds the areas the
// operator works with in a fixed order, runs the main window's timers, the
// lock and the exit, and routes the notices it receives. What each area
// does lives in its own classes: the hooks that tie them together in
// CViewerWiring, what the server connections decide in CMainWindowShell,
// the live tiles' notices in CLiveTileNotices, the links with the manager
// and the backup program in CProgramLinks, tab switching in CTabSwitch, the
// layout in CMainLayout.
#pragma once

#include "platform/notice.h"
#include "viewer/lists/IConfigHost.h"
#include "viewer/main/CMinuteTick.h"
#include "viewer/search/ISearchHost.h"

#include <QDateTime>
#include <QDialog>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

class CChannelControls;
class CGatewayControlsProxy;
class CLiveTileNotices;
class CMainWindowShell;
class CProgramLinks;
class CControlBarCommands;
class CControlBarDlg;
class CAudioDevice;
class CDaoDatabase;
class CDeviceLists;
class CEventLog;
class CLiveDeviceControls;
class CLogDlg;
class CMainLayout;
class CPlaybackControl;
class CPlaybackScreen;
class CPaneSelection;
class CSearchDlg;
class CRecordHousekeeping;
class CScreenSaverInhibitor;
class CSequenceDlg;
class CSequencing;
class CServocCalls;
class CServerChangeReceiver;
class CStatvfsDiskSpace;
class CTabSwitch;
class CToolTipWnd;
class CTrayLock;
class CViewerConnections;
class CViewerWiring;
class IGatewayTiles;
class ISearchWindow;
class ISessionWindowFactory;
class IViewerShell;
class IDiskGauge;
namespace platform {
class Settings;
}  // namespace platform

class CViewerDlg : public QDialog, public IConfigHost, public ISearchHost {
    Q_OBJECT
public:
    enum { IDD = 102 };
    enum { IDOK = 1, IDCANCEL = 2 };
    enum Timer { kMinuteTimer = 102, kLoginTimer = 112, kHoldTimer = 113, kTabRepaintTimer = 1235 };
    // The title other programs find the viewer by.
    static constexpr const char* kTitle = "Kestrin";
    static constexpr const char* kManagerTitle = "Manzor ver 1.3.3";
    static constexpr const char* kBackupTitle = "Bakmor";
    // Exit notice: 3 s, and one more for every tab that was open.
    static constexpr int kExitNoticeMs = 3000;
    static constexpr int kExitNoticePerTabMs = 1000;

    struct Options {
        QString programFolder;  // ends with a separator
        // The settings file; empty: the user's profile.
        QString settingsFile;
        // Started by the manager with a confirmed token: no start-up prompt.
        bool managerCall = false;
        // The wall clock of the minute tick; the local time by default.
        std::function<QDateTime()> clock;
        // The screen's size; empty: the primary screen's.
        QSize screenSize;
    };

    explicit CViewerDlg(Options options, QWidget* parent = nullptr);
    ~CViewerDlg() override;

    // Initialises and runs the window; IDCANCEL when it ended during its
    // initialisation (a screen too small) or at the start-up prompt.
    int DoModal();
    // The initialisation steps; false when the window has ended already.
    bool OnInitDialog();

    // Commands.
    void OnExit();          // 1000
    void OnStartManager();  // 1008
    void OnStartBackup();   // 1027
    void OnShowLog();       // 1009
    void OnLock();          // 1119
    void OnFullScreen();    // 1019
    void OnSequence();      // 1032
    // A command chosen in a pane menu, as WM_COMMAND brings it.
    void OnCommand(int id);
    long OnTrayNotify(long lParam);
    void OnMinuteTimer();
    void OnLoginTimer();

    CMainLayout& Layout() { return *m_pLayout; }
    CPaneSelection* Selection() { return m_pSelection.get(); }
    CSequencing* Sequencing() { return m_pSequencing.get(); }
    CSequenceDlg* SequenceDlg() { return m_pSequenceDlg; }
    CTrayLock& TrayLock() { return *m_pTrayLock; }
    CViewerConnections* Connections() { return m_pConnections.get(); }
    CRecordHousekeeping* Housekeeping() { return m_pHousekeeping.get(); }
    // The channel panel, the channel actions and the tooltips of a tile.
    CChannelControls* ChannelControls() { return m_pChannelControls.get(); }
    CControlBarDlg* ControlBar() { return m_pControlBar; }
    CControlBarCommands* ControlBarCommands() { return m_pBarCommands.get(); }
    // The PTZ panel, camera menu, talk, listen and volumes.
    CLiveDeviceControls* LiveDevices() { return m_pDevices.get(); }
    // Channel actions 4 (PTZ panel) and 5 (camera menu), as the panels'
    // close keys call them: flag 1 swaps the panel in for the channel
    // panel, flag 0 swaps the channel panel back.
    void DevicePanelAction(int action, int flag);
    bool IsClosing() const { return m_bClosing; }
    int LastExitNoticeMs() const { return m_nLastExitNoticeMs; }
    const QString& ProgramFolder() const { return m_strProgramFolder; }

    // What the server connections decide goes through this to the screen.
    IViewerShell& Shell();
    // Calls of the shell that the window's own areas and start-up make too.
    void ApplyLayout();
    void SetSplit(int split, int firstPlace);
    void ResetChannelPanel();
    void ClearSelectedLiveWindow();

    // --- ISearchHost (the search window's calls; the first two the shell's too) ---
    void SelectTab(int tab) override;
    void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                    const QString& line3, int ms) override;
    bool OpenSearchServer(int session) override;
    void StartPlayback() override;
    void CloseSearch() override;
    int FindFreeSession() const override;
    void ReserveSession(int session) override;
    int ReservedSession() const override;
    CDeviceLists* Lists() override { return m_pLists.get(); }
    CDaoDatabase* Database() override;
    IServerCalls* ServerCalls() override;
    QString UiText(int n) const override;
    // The open search window (null when none); the playback reads its choice.
    void SetSearchWindow(ISearchWindow* window);
    CPlaybackControl* Playback() { return m_pPlayback.get(); }

    // --- IConfigHost ---
    QString HeldRecordFolder() const override { return m_strRecordFolder; }
    void ReloadSettings() override;
    void RefreshDiskGauge() override;
    void SendSessionCommand(int session, int command) override;
    void RepaintSelectedLiveWindow() override;
    void SetPaneSelectColour(platform::COLORREF colour) override;
    void RepaintSelectedPane() override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void reject() override;

private:
    // Builds the areas' hooks out of the window's parts.
    friend class CViewerWiring;
    // Carries out the connections' decisions on the window's parts.
    friend class CMainWindowShell;

    // The channel actions' commands (1025, 1271, 1030, 1201-1205, ...);
    // false when they do not take the command.
    bool RunChannelCommand(int id);
    void StopSequence();
    bool VerifyPassword(const QString& lowerCased) const;
    QDateTime Now() const;

    Options m_options;
    std::unique_ptr<CMainWindowShell> m_pShell;
    QString m_strProgramFolder;
    QString m_strLogoPath;
    QString m_strRecordFolder;
    std::unique_ptr<platform::Settings> m_pSettings;
    std::unique_ptr<CDaoDatabase> m_pDatabase;
    std::unique_ptr<CDeviceLists> m_pLists;
    std::unique_ptr<CEventLog> m_pEventLog;
    std::unique_ptr<CAudioDevice> m_pAudio;
    std::unique_ptr<CLiveDeviceControls> m_pDevices;
    CLogDlg* m_pLogDlg = nullptr;
    CMainLayout* m_pLayout = nullptr;
    // A window of its own (no parent), so held here.
    std::unique_ptr<CToolTipWnd> m_pToolTipWnd;
    std::unique_ptr<ISessionWindowFactory> m_pWindowFactory;
    std::unique_ptr<IGatewayTiles> m_pGatewayTiles;
    std::unique_ptr<CGatewayControlsProxy> m_pGatewayProxy;
    std::unique_ptr<CServocCalls> m_pCalls;
    std::unique_ptr<CViewerConnections> m_pConnections;
    std::unique_ptr<CPlaybackScreen> m_pPlaybackScreen;
    std::unique_ptr<CPlaybackControl> m_pPlayback;
    std::unique_ptr<CPaneSelection> m_pSelection;
    std::unique_ptr<CTabSwitch> m_pTabSwitch;
    std::unique_ptr<CSequencing> m_pSequencing;
    CSequenceDlg* m_pSequenceDlg = nullptr;
    std::unique_ptr<CChannelControls> m_pChannelControls;
    std::unique_ptr<CServocCalls> m_pBarCalls;
    std::unique_ptr<CControlBarCommands> m_pBarCommands;
    CControlBarDlg* m_pControlBar = nullptr;
    std::unique_ptr<CSearchDlg> m_pSearchDlg;
    std::unique_ptr<CServerChangeReceiver> m_pChangeReceiver;
    std::unique_ptr<CStatvfsDiskSpace> m_pDisk;
    std::unique_ptr<IDiskGauge> m_pGauge;
    std::unique_ptr<CRecordHousekeeping> m_pHousekeeping;
    std::unique_ptr<CTrayLock> m_pTrayLock;
    std::unique_ptr<CScreenSaverInhibitor> m_pScreenSaver;
    std::unique_ptr<CLiveTileNotices> m_pTileNotices;
    std::unique_ptr<CProgramLinks> m_pLinks;
    std::recursive_mutex m_lock;
    CMinuteTick m_minute;
    QTimer m_minuteTimer;
    QTimer m_loginTimer;
    QTimer m_holdTimer;
    bool m_bClosing = false;
    bool m_bInitialised = false;
    bool m_bEnded = false;
    bool m_bPaintedOnce = false;  // for the timing trace
    int m_nLastExitNoticeMs = 0;
};
