// The connection session of one server tab: the server, virtual server or
// gateway it shows, its 16 live windows, the 16 connection objects of a
// virtual server's places, and its frame pump.
//
// Every operation runs on the GUI thread except the pump tick, which runs
// on the timer's thread. The fields the tick reads are atomics; StopPump
// returns only once a running tick has left every window, so an operation
// that stops the pump may then change the windows without any wait.
#pragma once

#include "platform/tick_timer.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CInfoServer;
class IServerCalls;
class ISessionWindow;
class ISessionWindowFactory;
namespace platform {
class Settings;
}

class CServerSession {
public:
    static constexpr int kPlaces = 16;
    static constexpr unsigned kPumpPeriodMs = 4;

    // States (m_byState).
    enum State : std::uint8_t {
        kIdle = 0,
        kLive = 1,
        kSearch = 2,          // remote search and playback on a DVR
        kBackupPlayback = 3,  // local backup files
        kRecordPlayback = 4,  // local recordings
        kFilePlayback = 6,    // files picked in the file search
        kGateway = 11,
    };

    // Channel codes of the live windows.
    enum ChannelCode : std::uint8_t {
        kCodeAllFrames = 1,
        kCodeKeyFramesOnly = 2,
        kCodeLineOn = 3,
        kCodeLineOff = 4,
        kCodeSearchStart = 5,
        kCodeRecordStart = 6,
        kCodeRecordEnd = 7,
        kCodeReadConfig = 8,
        kCodePauseDisconnect = 9,
        kCodePauseClose = 10,
        kCodePause = 14,
        kCodeSpeed = 17,
        kCodeHalt18 = 18,
        kCodeHalt19 = 19,
        kCodeDirection = 20,
        kCodeStep = 21,
    };

    // notify: the object that gets every ServerConnect's notices (the main
    // window's connections). calls: the Servoc calls (not owned). timer: the
    // pump's timer; a platform::PeriodicTimer when null.
    CServerSession(QObject* notify, int tab, IServerCalls* calls,
                   std::unique_ptr<platform::TickTimer> timer = nullptr);
    virtual ~CServerSession();
    CServerSession(const CServerSession&) = delete;
    CServerSession& operator=(const CServerSession&) = delete;

    // Where the login of virtual places comes from (DeviceAccount and
    // DevicePassword). Without settings a place logs in with the real
    // server's own account.
    void SetSettings(const platform::Settings* settings) { m_pSettings = settings; }

    void Reset(bool keepObjects);
    void CreateLiveWindows(ISessionWindowFactory& factory, const QString& programFolder);
    void ConnectChannels(bool live, std::uint8_t connNo);
    void ConnectLive(std::uint8_t connNo, bool keyFrameOnly);
    void ConnectSearch(std::uint8_t connNo);
    void ConnectVirtual();
    void ConnectVirtualChannels(int serverIndex, std::uint8_t connNo);
    void CloseVirtualChannels(int serverIndex);
    // The last place (0-based) showing that real channel; -1 when none.
    int FindPlace(int serverIndex, int realChannel) const;
    void SetCHCmd(std::uint8_t code, bool flag, int value);
    // False when the timer could not start (the id stays 0).
    bool StartPump();
    // Returns once no tick runs and none will start.
    void StopPump();
    bool IsPumping() const;
    void HideWindows();
    void CloseChannels();
    void CloseLive();
    void SetPause(bool pause, bool send);
    void SetDirection(bool forward);
    void StepFrame(bool forward);
    void Halt(std::uint8_t code);
    void SetSpeed(int speed);
    void RecordStart();
    void RecordEnd();
    void ReadConfig();
    void SearchStart();
    void LineOn();
    void LineOff();
    void AllFrames();
    void KeyFrameOnly();

    // The keep-alive of this session: one live check per connected server
    // (per real server for a virtual server). GUI thread.
    void SendLiveChecks();

    // One pump tick; the timer calls it.
    void PumpTick();

    // True when the session shows `server` or holds it as a place object.
    bool Holds(const CInfoServer* server) const;
    bool IsVirtual() const;
    ISessionWindow* Window(int place) const { return m_pLiveWnd[static_cast<std::size_t>(place)]; }
    CInfoServer* ChannelServer(int place) const {
        return m_pChannelServer[static_cast<std::size_t>(place)].get();
    }

    // --- members ---
    const int m_nTab;
    QObject* const m_pDlg;
    int m_nPage = 0;
    unsigned m_uTimerID = 0;  // 1 while the pump runs
    CInfoServer* m_pServer = nullptr;
    std::int64_t m_tSearchTime = 0;
    std::atomic<std::uint16_t> m_wChannelMask{0xFFFF};
    std::uint8_t m_bPause = 0;
    std::uint8_t m_bRecord = 0;
    std::uint8_t m_bEstablished = 0;
    std::atomic<std::uint8_t> m_nPhase{0};
    std::uint8_t m_bDisconnected = 0;
    std::uint8_t m_bLineOff = 0;
    std::uint8_t m_bKeyFrameOnly = 0;
    std::atomic<std::uint8_t> m_bHoldDisplay{0};
    std::array<std::uint8_t, 4> m_bRelay{};
    std::uint8_t m_bySplit = 4;
    std::atomic<std::uint8_t> m_byState{kIdle};
    std::array<ISessionWindow*, kPlaces> m_pLiveWnd{};
    std::atomic<int> m_nCount{kPlaces};
    int m_nSpeed = 1;
    std::array<int, kPlaces> m_nRealChannel{};
    std::array<std::uint8_t, kPlaces> m_bShared{};

private:
    QString PlaceLoginPassword(const CInfoServer& real) const;
    QString PlaceLoginId(const CInfoServer& real) const;
    void StopPumpAndPause();

    IServerCalls* m_pCalls;
    const platform::Settings* m_pSettings = nullptr;
    std::unique_ptr<platform::TickTimer> m_pTimer;
    std::array<std::unique_ptr<CInfoServer>, kPlaces> m_pChannelServer;
    std::array<std::unique_ptr<ISessionWindow>, kPlaces> m_ownedWnd;
};
