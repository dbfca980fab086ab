// Remote setup in the manager's main window: the six setup pages, the
// session and the window's side of it. The window hands over what it owns
// (its selected server, ShowPage, ShowServer, its setup-mode flag, timer
// 101, the discovery socket's send) as hooks; the buttons and the tree are
// found by their ids (ctl_<id>).
#pragma once

#include "manager/setup/CSetupSession.h"
#include "manager/setup/ISetupHost.h"
#include "manager/setup/SetupBlocks.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class CServocSetupLink;
class CSetupPage;
class QTimer;
class QWidget;

class CManagerSetup final : public QObject, public ISetupHost {
    Q_OBJECT
public:
    struct Hooks {
        std::function<CInfoServer*()> selected;
        std::function<void(int)> showPage;
        std::function<void()> showServer;  // ShowServer(false)
        std::function<void(bool)> setSetupMode;
        std::function<bool(const QByteArray&)> sendDiscoverySettings;
        QTimer* liveCheckTimer = nullptr;  // timer 101
    };
    // Pages by ShowPage's number.
    static constexpr int kFirstPage = 2;
    static constexpr int kLastPage = 7;

    // window: the main dialog (notify window, buttons, tree). Connects the
    // setup button 1007 and the page buttons.
    CManagerSetup(QWidget* window, Hooks hooks);
    ~CManagerSetup() override;

    // The page of a ShowPage number (2 Screen to 7 Basic), made by Create
    // as a hidden child of the window; the window owns it once placed.
    CSetupPage* Page(int page) const;
    CSetupSession& Session() { return *m_session; }
    SetupBlocks& Blocks() { return m_blocks; }

    // --- ISetupHost ---
    CInfoServer* SelectedServer() const override;
    void EnterSetupLook(bool dvr) override;
    void LeaveSetupLook() override;
    void EnablePageButtons(bool on) override;
    void ShowPage(int page) override;
    void PageLoaded(int servocPage) override;
    void FocusControl(int page, int control) override;
    void StartLiveCheckTimer() override;
    void StopLiveCheckTimer() override;
    void ShowText(int text) override;
    void ShowMessage(const QString& message) override;
    Answer Ask(int text) override;
    void BeginCloseWait(int ms) override;
    void ShowServer() override;
    bool SendDiscoverySettings(const QByteArray& block) override;
    void BlockSent(int servocPage) override;

    bool Waiting() const { return m_waiting; }

private:
    void Show(int id, bool on);
    void Enable(int id, bool on);
    void SetText(int id, const QString& text);

    QWidget* m_window;
    Hooks m_hooks;
    SetupBlocks m_blocks;
    std::unique_ptr<CServocSetupLink> m_link;
    std::unique_ptr<CSetupSession> m_session;
    std::array<CSetupPage*, kLastPage + 1> m_pages{};
    bool m_waiting = false;
};
