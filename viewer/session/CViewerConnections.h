// The main window's side of its server connections: the five sessions and
// the current tab, the selection of the server tree, connecting and
// disconnecting tabs, the exit, and the keep-alive of the connected servers.
// What each Servoc notice does is CServerNotices' (with the login write-back
// to ServerList in CServerListWriteBack); the selection of the video area is
// kept by CTileSelection.
//
// The object is the notify window of every ServerConnect it makes: Servoc's
// WM_SERVER_ notices arrive at it as platform notices. The main window hands
// it the live windows' WM_LIVE_EVENT with HandleNotice. What the main window
// shows goes through IViewerShell, and a gateway tab's controls through
// IGatewayControls. Everything runs on the GUI thread.
#pragma once

#include "outside/Servoc/ServocTypes.h"
#include "platform/notice.h"
#include "platform/tick_timer.h"
#include "viewer/lists/ISessionStates.h"
#include "viewer/session/CTileSelection.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDaoDatabase;
class CDeviceLists;
class CGroupInfo;
class CInfoServer;
class CServerNotices;
class CServerSession;
class CUiStringTable;
class IGatewayControls;
class IServerCalls;
class IServerTreeCtrl;
class ISessionWindow;
class ISessionWindowFactory;
class IViewerShell;
namespace platform {
class Settings;
}

// Posted by a live window to the main window: wParam the window, lParam bit
// 0x20 set while its event is on.
constexpr unsigned WM_LIVE_EVENT = platform::WM_USER + 1380;

class CViewerConnections : public QObject, public ISessionStates {
    Q_OBJECT
public:
    static constexpr int kTabs = 5;
    static constexpr int kKeepAliveMs = 3500;

    // Event log types written here.
    enum LogType { kLogLoginOk = 12, kLogLoginFail = 15, kLogConnectionLost = 17 };

    // What the connections work with. Only shell is required; the others
    // may be null where a caller has none (no database: no write-back).
    // Everything given here must outlive the connections, whose destructor
    // still closes through the shell, the gateway controls and the calls.
    struct Parts {
        IViewerShell* shell = nullptr;
        IGatewayControls* gateways = nullptr;
        IServerTreeCtrl* tree = nullptr;
        CDeviceLists* lists = nullptr;
        CDaoDatabase* database = nullptr;
        // UI texts; null: the program's table (UiText).
        const CUiStringTable* texts = nullptr;
        // Every event log entry (type, source, body); the main window passes
        // its CEventLog::Add.
        std::function<void(int, const QString&, const QString&)> log;
        // The main window's lock, held around a login notice and shared with
        // the event log and the recordings index; null: a lock of our own.
        std::recursive_mutex* lock = nullptr;
        // DeviceAccount and DevicePassword for virtual places.
        const platform::Settings* settings = nullptr;
        // Servoc calls; null: the CInfoServer's own.
        IServerCalls* calls = nullptr;
        // The sessions' windows; null: the sessions get none until
        // CreateLiveWindows.
        ISessionWindowFactory* windows = nullptr;
        QString programFolder;
        // Each session's pump timer; null: platform::PeriodicTimer.
        std::function<std::unique_ptr<platform::TickTimer>()> makeTimer;
        // The keep-alive period (tests shorten it); 0 leaves the timer off.
        int keepAliveMs = kKeepAliveMs;
        // Notices this object does not handle (search, backup, setup): given
        // to the main window; a block not taken is freed with the event.
        std::function<void(platform::NoticeEvent&)> otherNotices;
    };

    explicit CViewerConnections(Parts parts, QObject* parent = nullptr);
    // Closes every session (Close) first.
    ~CViewerConnections() override;

    // --- operations of the main window ---
    bool Connect(CInfoServer* server);
    void Disconnect(CInfoServer* server);
    // The first tab whose session has no server and state 0 and that the
    // search window does not hold; -1 when none.
    int FindFreeTab() const;
    // The tab the search window holds for its playback (-1 none): a live
    // connect never takes it.
    void SetReservedTab(int tab) { m_nReservedTab = tab; }
    int ReservedTab() const { return m_nReservedTab; }
    void ConnectSelected();
    void OnTreeClick(HTREEITEM item);
    void OnTreeDblClick(HTREEITEM item);
    // The start of the program's exit: notices, socket events and logins are
    // ignored from here on.
    void SetClosing(bool closing) { m_bClosing = closing; }
    bool IsClosing() const { return m_bClosing; }
    // Ends every connection: pumps and keep-alive stopped and joined,
    // windows closed, servers closed. Windows and server objects stay.
    void Close();
    // The program's exit: every open tab stops its pump, a live tab or a
    // device search asks its device to close the channel side (the device
    // answers while the exit notice shows), and the windows close. The
    // connections still open at Close are shut then. Returns the number of
    // tabs that were open.
    int CloseForExit();

    // --- notices ---
    // Dispatches a WM_SERVER_ notice or WM_LIVE_EVENT; false for others.
    bool HandleNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);

    // Timer 113: the sessions show what they decode again.
    void OnHoldTimer();
    // One keep-alive period (the timer calls it).
    void KeepAliveTick();

    // --- tabs and selection ---
    CServerSession* Session(int tab) const;
    CServerSession* CurrentSession() const { return Session(m_nCurrentTab); }
    int CurrentTab() const { return m_nCurrentTab; }
    // The shell's SelectTab reports the new current tab here.
    void SetCurrentTab(int tab);
    // The tab's text while idle: "Server %d" with tab + 1.
    static QString IdleTabText(int tab);

    // --- the selection of the video area (see CTileSelection) ---
    using Selection = CTileSelection::Kind;
    void SelectPane(int pane) { m_selection.SelectPane(pane); }
    void SelectLive(int tab, int place) { m_selection.SelectLive(tab, place); }
    void SelectGate(int tab, int place) { m_selection.SelectGate(tab, place); }
    void ClearSelection() { m_selection.ClearSelection(); }
    void ClearSelectedLive() { m_selection.ClearSelectedLive(); }
    Selection SelectedKind() const { return m_selection.SelectedKind(); }
    int SelectedTab() const { return m_selection.SelectedTab(); }
    int SelectedPlace() const { return m_selection.SelectedPlace(); }
    int SelectedPane() const { return m_selection.SelectedPane(); }
    CServerSession* SelectedSession() const { return m_selection.SelectedSession(); }
    ISessionWindow* SelectedWindow() const { return m_selection.SelectedWindow(); }
    CInfoServer* SelectedTileServer() const { return m_selection.SelectedTileServer(); }
    CInfoServer* SelectedChannelServer() const { return m_selection.SelectedChannelServer(); }
    int SelectedChannel() const { return m_selection.SelectedChannel(); }

    // ISessionStates, for the server tree's colours.
    int GetSessionState(int session) const override;

    // The selected tree item's object: only one of the two is set.
    CInfoServer* m_pSelectServer = nullptr;
    CGroupInfo* m_pSelectGroup = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // The notices work on the sessions, the tabs and the pending connect.
    friend class CServerNotices;

    QString Text(int n) const;
    QString Title(int n, const CInfoServer& server) const;
    void Notice(const QString& title, const QString& l1, const QString& l2, const QString& l3,
                int ms);
    void Log(int type, const QString& source, const QString& body);
    CServerSession* SessionShowing(const CInfoServer* server) const;
    // The tab of a notice's server, only when that tab shows the server or
    // holds it as a place; -1 otherwise.
    int OwningTab(const CInfoServer* server) const;

    Parts m_parts;
    IServerCalls* m_pCalls;
    std::unique_ptr<IServerCalls> m_ownCalls;
    std::recursive_mutex m_ownLock;
    std::recursive_mutex* m_pLock;
    std::array<std::unique_ptr<CServerSession>, kTabs> m_pSession;
    int m_nCurrentTab = 0;
    int m_nReservedTab = -1;
    bool m_bClosing = false;
    CTileSelection m_selection;
    // A live connect asked for while the server's information connection
    // still runs: Servoc holds one connection per server, so it starts
    // once that one has closed. Compared only, never followed.
    const CInfoServer* m_pConnectAfterInfo = nullptr;
    QTimer m_keepAlive;
    // Connections asked to close their channel side at the exit; Close
    // shuts those the device has not answered yet.
    std::vector<CInfoServer*> m_exitClosing;
    std::unique_ptr<CServerNotices> m_pNotices;
};
