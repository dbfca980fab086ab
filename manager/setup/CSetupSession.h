// The remote setup session of the manager's main window: setup mode, the
// page loads, the save chain that writes the changed pages back one after
// the other, and the end of the session.
//
// A DVR (model codes 0x8001-0x8FFF) works on the Screen, Record, Event,
// Communication and System pages over a setup connection. A network camera
// or video server (model codes up to 0x8000) works on the Basic page, over a
// setup connection, or without one when a discovery reply has filled the
// server's block. Gateways and virtual servers have no setup.
//
// Every notice counts only for the object it names: a notice of another
// server than the selected one is not the session's.
#pragma once

#include "manager/setup/ISetupHost.h"
#include "manager/setup/ISetupServoc.h"
#include "manager/setup/SetupBlocks.h"

#include "outside/Servoc/ServocRecords.h"
#include "platform/notice.h"

#include <QByteArray>
#include <vector>

#include <cstdint>

class CInfoServer;

class CSetupSession {
public:
    // Save chain states: the bit of the page saved next.
    static constexpr std::uint8_t kSaveScreen = 0x40;
    static constexpr std::uint8_t kSaveRecord = 0x20;
    static constexpr std::uint8_t kSaveEvent = 0x10;
    static constexpr std::uint8_t kSaveComm = 0x08;
    static constexpr std::uint8_t kSaveSystem = 0x04;
    static constexpr std::uint8_t kSaveLast = 0x02;  // Record second block, or Basic
    static constexpr std::uint8_t kSaveDone = 0x01;
    static constexpr int kLiveCheckMs = 3000;
    static constexpr int kCloseWaitMs = 5000;
    static constexpr int kTextConnectFailed = 190;
    static constexpr int kTextLeaveQuestion = 206;

    CSetupSession(ISetupServoc& servoc, ISetupHost& host, SetupBlocks& blocks);

    bool InSetupMode() const { return m_setupMode; }
    std::uint8_t SaveState() const { return m_saveState; }
    SetupBlocks& Blocks() { return m_blocks; }

    static bool IsDvr(unsigned model) { return model >= 0x8001 && model <= 0x8FFF; }
    // Model 0x8000, which no known device reports, is a camera throughout.
    static bool IsCamera(unsigned model) { return model <= 0x8000; }
    // The main window's page (ShowPage) of a page button in setup mode, or 0.
    static int PageOfButton(int button);

    // Setup button 1007.
    void Start();
    // A page button (1001, 1002, 1003, 1010, 1004) in setup mode.
    void OnPageButton(int button);
    // Asks the device for a page unless it is loaded already.
    void SetupLoadPage(int page);
    // Button 2 or the close box: false outside setup mode (the window's own exit).
    bool Leave();
    void OnLiveCheckTimer();

    // The server whose control socket `socket` is: the selected one first.
    static CInfoServer* ServerOfSocket(CInfoServer* selected,
                                       const std::vector<CInfoServer*>& servers, SOCKET socket);
    // The main window's notices of Servoc: true when the session handled it.
    // WM_SERVER_SOCKET is handled for every server of the list (the
    // information connections too); WM_SERVER_LOGIN_OK and WM_SERVER_CLOSED
    // only when they belong to the setup session, so the window handles them
    // otherwise. WM_SERVER_LOGIN_FAIL stays the window's (it calls OnLoginFail).
    bool OnNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam,
                  const std::vector<CInfoServer*>& servers);
    // WM_SERVER_SOCKET: read and connect events go to the server.
    void OnServerSocket(CInfoServer* server, std::intptr_t lParam);
    // WM_SERVER_LOGIN_OK: true when it was the setup connection's login.
    bool OnLoginOk(CInfoServer* server);
    // A refused login of the setup connection ends setup mode.
    void OnLoginFail(CInfoServer* server);
    void OnSetupData(CInfoServer* server, const SETUP_DATA& data);
    // WM_SERVER_SETUP_SAVED and the next step of the chain.
    void SaveNext(CInfoServer* server);
    void OnSetupClosed(CInfoServer* server);
    // WM_SERVER_CLOSED of the selected server: true when setup mode ended.
    bool OnServerClosed(CInfoServer* server);
    // The device took a discovered camera's block (discovery reply 0x22).
    void OnDiscoveryAck();
    // The wait after SETUP_CLOSED is over.
    void CloseWaitOver();
    void EndSetupMode();

private:
    CInfoServer* Selected() const { return m_host.SelectedServer(); }
    bool Ours(CInfoServer* server) const;
    bool CheckTyped();
    int SaveStep(std::uint8_t state);
    int SaveBasic(CInfoServer* server);
    void Send(CInfoServer* server, int page, const QByteArray& block);
    void ClearLoaded();
    void Refuse(int page, int length, const QString& expected);

    ISetupServoc& m_servoc;
    ISetupHost& m_host;
    SetupBlocks& m_blocks;
    bool m_setupMode = false;
    bool m_closeWait = false;      // after SETUP_CLOSED
    bool m_discoveryWait = false;  // a discovered camera's block is out
    std::uint8_t m_saveState = 0;
};
