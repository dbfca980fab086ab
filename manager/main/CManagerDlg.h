// The manager's main window (102), "Manzor ver 1.3.3": the device tree on
// the right with its buttons below, the caption line across the top, and
// the page frame (1024) on the left, which shows the group page, the server
// information page or one of the six remote setup pages. It owns the
// selection and wires the areas together:
//   - the device list in CDeviceStore, the tree's items in CManagerTree, the
//     pages' frame in CManagerPages, the buttons in CManagerButtons;
//   - what the group and server buttons do in CDeviceCommands;
//   - the information connections and their notices in CInfoConnections;
//   - LAN discovery and the gateway controls in CManagerDiscovery;
//   - the remote setup pages and session in CManagerSetup.
#pragma once

#include "common/CProgramPassword.h"
#include "common/dialogs/CLoginDlg.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/CViewerNotifier.h"
#include "manager/devices/IManagerHost.h"
#include "manager/main/CDeviceCommands.h"
#include "manager/main/CInfoConnections.h"
#include "manager/main/CManagerDiscovery.h"
#include "manager/main/CManagerPages.h"
#include "platform/notice.h"
#include "platform/settings.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class CDaoDatabase;
class CGroupInfo;
class CGroupPage;
class CInfoServer;
class CLanDiscovery;
class CManagerButtons;
class CZelkDiscoveryCtrl;
class CManagerSetup;
class CManagerTree;
class CServerInfoPage;
class CTalvekStatic;
class QPushButton;
class QTreeWidgetItem;

class CManagerDlg : public QDialog, public IManagerHost {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Manzor ver 1.3.3";

    // The pages of frame 1024, by ShowPage's number.
    enum Page {
        kGroupPage = 0,
        kInfoPage = 1,
        kScreenPage = 2,
        kRecordPage = 3,
        kEventPage = 4,
        kCommPage = 5,
        kSystemPage = 6,
        kBasicPage = 7,
        kPages = 8,
    };

    // Timers: start-up (once, 200 ms) and the setup session's (3000 ms).
    static constexpr int kStartTimerId = 112;
    static constexpr int kStartDelayMs = 200;
    static constexpr int kSetupTimerId = 101;
    static constexpr int kSetupTimerMs = 3000;

    struct Options {
        QString programFolder;    // with a trailing '/'; the database lives here
        bool viewerCall = false;  // started by the viewer with a confirmed token
        // The settings file; empty for the user's profile.
        QString settingsFile;
        // Whether timer 112 starts by itself (tests run it by hand).
        bool autoStart = true;
    };

    explicit CManagerDlg(const Options& options, QWidget* parent = nullptr);
    ~CManagerDlg() override;

    // --- IManagerHost ---
    CManagerLists& Lists() override { return m_lists; }
    CDeviceStore& Store() override { return m_store; }
    int SaveServer(bool isNew, CInfoServer* server, bool groupChanged,
                   bool connectionChanged) override;
    bool DeleteServer(CInfoServer* server) override;
    void ShowServer(bool stayOnPage) override;
    void SelectServer(CInfoServer* server) override;
    void NotifyViewer(int kind, int action, int index) override;
    QString DefaultLoginId() const override;
    QString DefaultLoginPw(unsigned modelCode) const override;

    // --- pages ---
    // Puts a remote setup page (kScreenPage to kBasicPage) into the frame,
    // hidden; the window owns it from then on.
    void SetSetupPage(int page, QWidget* widget);
    QWidget* Page(int page) const;
    QWidget* PageFrame() const { return m_pFrame; }
    int CurrentPage() const;
    void ShowPage(int page);
    void ShowGroup();
    void FillTree();

    CInfoServer* SelectedServer() const { return m_pSelectedServer; }
    CGroupInfo* SelectedGroup() const { return m_pSelectedGroup; }
    // The selection alone; the pages follow with ShowGroup and ShowServer.
    void SetSelectedServer(CInfoServer* server) { m_pSelectedServer = server; }
    void SetSelectedGroup(CGroupInfo* group) { m_pSelectedGroup = group; }
    bool IsSetupMode() const { return m_bSetupMode; }
    void SetSetupMode(bool on) { m_bSetupMode = on; }
    QTimer& SetupTimer() { return m_setupTimer; }
    CManagerTree* Tree() const { return m_pTree; }
    QPushButton* Button(int id) const;
    CManagerButtons& Buttons() const { return *m_pButtons; }
    CGroupPage* GroupPage() const { return m_pGroupPage; }
    CServerInfoPage* InfoPage() const { return m_pInfoPage; }
    CDaoDatabase* Database() const { return m_pDatabase.get(); }
    CProgramPassword& Password() { return m_password; }
    platform::Settings& Settings() { return *m_pSettings; }
    const QString& ProgramFolder() const { return m_strProgramFolder; }

    // --- handlers, callable from tests ---
    void OnStartTimer();
    void OnTreeClicked(QTreeWidgetItem* item);
    // Moves the dragged server under the target group; anything else
    // changes nothing. True when it moved.
    bool DropServer(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void OnGroupAdd() { m_commands.OnGroupAdd(); }
    void OnGroupRename() { m_commands.OnGroupRename(); }
    void OnGroupDelete() { m_commands.OnGroupDelete(); }
    void OnServerAdd() { m_commands.OnServerAdd(); }
    void OnServerEdit() { m_commands.OnServerEdit(); }
    void OnServerDelete() { m_commands.OnServerDelete(); }
    void OnVirtualServerAdd() { m_commands.OnVirtualServerAdd(); }
    void OnCallViewer();
    void OnPassword();
    void OnExit();
    void OnAbout();

    // The start-up prompt's check: true when the typed password (lower-cased)
    // is the program password; an earlier cipher form is then replaced by a
    // hash.
    bool VerifyStartPassword(const QString& lowerCased);

    // How the viewer is started (tests replace it): the program, its one
    // argument and the token; false when it could not be started.
    using ViewerStarter =
        std::function<bool(const QString& program, const QString& argument, const QString& token)>;
    void SetViewerStarter(ViewerStarter starter) { m_startViewer = std::move(starter); }
    // The start-up password prompt (tests replace it): true to go on.
    using LoginPrompt = std::function<bool(CManagerDlg& dlg)>;
    void SetLoginPrompt(LoginPrompt prompt) { m_loginPrompt = std::move(prompt); }
    // The clock of the 60-second rule, seconds since 1970.
    using Clock = std::function<std::int64_t()>;
    void SetClock(Clock now) { m_now = std::move(now); }
    std::int64_t Now() const;

    // Whether login failures are reported (a discovery run turns it off).
    bool m_bReportLoginFail = true;

    // --- hooks of the areas still to come ---
    // LAN discovery, after the start-up prompt and from button 1010.
    void FindDevices();
    // A gateway device whose right is unknown: the monitor control connects it.
    void MonitorConnect(CInfoServer* server);
    // Setup mode ends (a refused login during setup).
    void EndSetupMode();
    // A discovered camera's Basic block leaves by the discovery socket;
    // false when it could not be sent.
    bool SendDiscoverySettings(const QByteArray& block);
    CManagerSetup* Setup() const { return m_pSetup; }
    CLanDiscovery& Discovery() const { return m_pDiscovery->Discovery(); }
    CZelkDiscoveryCtrl& DiscoveryCtrl() const { return m_pDiscovery->DiscoveryCtrl(); }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void OpenDatabase();
    void OnNotice(platform::NoticeEvent* notice);

    QString m_strProgramFolder;
    bool m_bViewerCall;
    std::unique_ptr<platform::Settings> m_pSettings;
    CProgramPassword m_password;

    std::unique_ptr<CDaoDatabase> m_pDatabase;
    CManagerLists m_lists;
    CViewerNotifier m_notifier{&m_lists};
    CDeviceStore m_store;

    CManagerTree* m_pTree = nullptr;
    CTalvekStatic* m_pCaption = nullptr;
    CManagerPages* m_pFrame = nullptr;
    std::unique_ptr<CManagerButtons> m_pButtons;
    CGroupPage* m_pGroupPage = nullptr;
    CServerInfoPage* m_pInfoPage = nullptr;
    CManagerSetup* m_pSetup = nullptr;  // the six setup pages and the session
    CDeviceCommands m_commands{*this};
    CInfoConnections m_info{*this};
    std::unique_ptr<CManagerDiscovery> m_pDiscovery;

    CInfoServer* m_pSelectedServer = nullptr;
    CGroupInfo* m_pSelectedGroup = nullptr;
    bool m_bSetupMode = false;

    QTimer m_startTimer;
    QTimer m_setupTimer;
    ViewerStarter m_startViewer;
    LoginPrompt m_loginPrompt;
    Clock m_now;
};
