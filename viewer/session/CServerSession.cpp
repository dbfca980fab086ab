/*
 * Runs the sixteen live windows of one tab: it connects them to a device, or to the real servers
 * behind a virtual server, passes commands on to them and drives their frames from a timer tick. A
 * connect fills the channel mask and then starts the pump, whose ticks alternate between reading
 * and showing on the timer's thread. The pump is stopped before windows are replaced or a whole
 * tab is connected or closed, since a tick uses them without a lock. The server pointer is set
 * from outside; here it is only cleared, by Reset.
 */
#include "viewer/session/CServerSession.h"

#include "common/CChannelInfo.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/periodic_timer.h"
#include "platform/repaint_batch.h"
#include "platform/settings.h"
#include "viewer/session/IServerCalls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/ISessionWindowFactory.h"

#include <algorithm>

namespace {

// Every window starts with the device's smallest picture; the first frame
// tells the real size.
constexpr int kInitWidth = 352;
constexpr int kInitHeight = 240;

// Sets one bit for each of the first count places: 4 gives 0x000F. The upper guard also keeps the
// shift below the width of the integer, where a large count would make it undefined.
std::uint16_t LowBits(int count) {
    if (count <= 0) {
        return 0;
    }
    if (count >= CServerSession::kPlaces) {
        return 0xFFFF;
    }
    return static_cast<std::uint16_t>((1u << count) - 1u);
}

bool HasBit(std::uint16_t mask, int i) {
    return (mask & (1u << i)) != 0;
}

// Only the exact value 1 selects the m_strSWRIP address; other values fall back to m_strIP.
QString AddressOf(const CInfoServer& server) {
    return server.m_bySWRUse == 1 ? server.m_strSWRIP : server.m_strIP;
}

// May return null for a channel without a record, so callers test the result. The index is not
// checked here and must be a valid place.
const CChannelInfo* ChannelRecord(const CInfoServer& server, int i) {
    return static_cast<const CChannelInfo*>(server.m_pChannel[static_cast<std::size_t>(i)]);
}

}  // namespace

CServerSession::CServerSession(QObject* notify, int tab, IServerCalls* calls,
                               std::unique_ptr<platform::TickTimer> timer)
    : m_nTab(tab), m_pDlg(notify), m_pCalls(calls), m_pTimer(std::move(timer)) {
    if (m_pTimer == nullptr) {
        m_pTimer = std::make_unique<platform::PeriodicTimer>();
    }
    // Needs the timer chosen above, because Reset begins by stopping it. Passing false also
    // creates the sixteen place objects, which later methods dereference without a null test.
    Reset(false);
}

// Members are destroyed in reverse order of declaration, so the windows go before the timer does;
// the timer's own destruction would come too late to keep ticks out.
CServerSession::~CServerSession() {
    // The windows and place objects go with the members; no tick may be
    // inside them by then.
    StopPump();
}

// Returns the tab to idle with the widest mask and count, so commands reach every window until a
// connect narrows them. The line, key-frame and split settings survive. With keepObjects the
// places keep their servers and channels; without it existing objects are reused, so pointers from
// ChannelServer stay valid, and a real channel of -1 marks each place empty whatever its object
// still contains.
void CServerSession::Reset(bool keepObjects) {
    StopPump();
    m_byState = kIdle;
    m_pServer = nullptr;
    m_wChannelMask = 0xFFFF;
    m_nCount = kPlaces;
    m_nSpeed = 1;
    m_nPage = 0;
    m_bPause = 0;
    m_bRecord = 0;
    m_bEstablished = 0;
    m_bDisconnected = 0;
    m_bRelay.fill(0);
    m_bHoldDisplay = 0;
    m_uTimerID = 0;
    if (!keepObjects) {
        for (auto& object : m_pChannelServer) {
            if (object == nullptr) {
                object = std::make_unique<CInfoServer>();
            }
        }
        m_nRealChannel.fill(-1);
        m_bShared.fill(0);
    }
}

void CServerSession::CreateLiveWindows(ISessionWindowFactory& factory,
                                       const QString& programFolder) {
    // Storing a new window destroys the old one while m_pLiveWnd still points at it, so no tick
    // may run during the loop. The pump is left stopped, and a null from the factory leaves an
    // empty slot that the other methods skip.
    StopPump();
    for (int i = 0; i < kPlaces; ++i) {
        auto& owned = m_ownedWnd[static_cast<std::size_t>(i)];
        owned = factory.CreateLiveWindow(m_nTab, i, programFolder);
        m_pLiveWnd[static_cast<std::size_t>(i)] = owned.get();
        if (owned != nullptr) {
            owned->Show(false);
            owned->CHPlaceIndex(i);
        }
    }
}

// Gives each window a stream straight from m_pServer, place i showing channel i + 1. Without a
// server it returns before touching the pump.
void CServerSession::ConnectChannels(bool live, std::uint8_t connNo) {
    if (m_pServer == nullptr) {
        return;
    }
    // The pump must not visit a window while it is given a new stream.
    StopPump();
    const CInfoServer& server = *m_pServer;
    // Keeps the reported channel count within the window array: 32 is treated as 16, and a
    // negative count as 0.
    const int count = std::clamp(server.m_nMaxChannel, 0, kPlaces);
    m_nCount = count;
    const std::uint16_t model = server.String2Model();
    const QString address = AddressOf(server);
    for (int i = 0; i < kPlaces; ++i) {
        ISessionWindow* wnd = Window(i);
        if (wnd == nullptr) {
            continue;
        }
        // Surplus windows are hidden, not disconnected. With 4 channels, places 4 to 15 end here
        // and the mask becomes 0x000F, which keeps commands and ticks away from them.
        if (i >= count) {
            wnd->Show(false);
            continue;
        }
        const CChannelInfo* record = ChannelRecord(server, i);
        const QString camera = record != nullptr ? record->m_strName : QString();
        wnd->CHInfo(m_nTab, i + 1, server.m_nIndex, server.m_strName, server.m_nPort, i + 1, camera,
                    false, QString(), 0, model);
        wnd->InitView(0, 0, kInitWidth, kInitHeight, kInitWidth, kInitHeight);
        // The result is not used, so the mask depends on the channel count alone. The window is
        // left paused after its connect.
        wnd->CHConnect(address, 1, true, live, connNo);
        wnd->SetPause(true);
    }
    m_wChannelMask = LowBits(count);
    StartPump();
}

// Records both display modes without sending their commands to the windows, and leaves m_byState
// for the caller to set.
void CServerSession::ConnectLive(std::uint8_t connNo, bool keyFrameOnly) {
    m_bLineOff = 0;
    m_bKeyFrameOnly = keyFrameOnly ? 1 : 0;
    ConnectChannels(true, connNo);
}

// In kSearch the pump's read phase does nothing, and SetDirection steers the server instead of the
// windows.
void CServerSession::ConnectSearch(std::uint8_t connNo) {
    ConnectChannels(false, connNo);
    m_byState = kSearch;
}

QString CServerSession::PlaceLoginId(const CInfoServer& real) const {
    return m_pSettings != nullptr ? m_pSettings->DeviceAccount() : real.m_strLoginID;
}

// With settings the password depends on the real server's model, whereas the account name is the
// same for every place.
QString CServerSession::PlaceLoginPassword(const CInfoServer& real) const {
    return m_pSettings != nullptr ? m_pSettings->DevicePassword(real.String2Model())
                                  : real.m_strLoginPW;
}

// Works in two passes: the first copies each real server into its place object and builds the
// mask, the second opens the control connections. The windows get their streams later, from
// ConnectVirtualChannels. Used places may have gaps, so places 0 and 5 give mask 0x0021; m_nCount
// is not changed and must cover the highest used place for SetCHCmd to reach it.
void CServerSession::ConnectVirtual() {
    if (m_pServer == nullptr || m_pServer->m_byType != 1) {
        return;
    }
    StopPump();
    const CInfoServer& virt = *m_pServer;
    std::uint16_t mask = 0;
    for (int i = 0; i < kPlaces; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        CInfoServer& place = *m_pChannelServer[slot];
        const CChannelInfo* record = ChannelRecord(virt, i);
        m_bShared[slot] = 0;
        // A place needs a record, a real server and the use flag. Otherwise it loses its old
        // identity, and the -1 in m_nRealChannel is what the other methods test to skip it.
        if (record == nullptr || record->m_pRealServer == nullptr || !record->m_bUse) {
            place.m_nIndex = -1;
            place.m_strName.clear();
            place.m_strIP.clear();
            place.m_strMAC.clear();
            place.m_strModel.clear();
            place.m_strMemo.clear();
            place.m_strLoginID.clear();
            place.m_strLoginPW.clear();
            place.m_nPort = 0;
            place.m_byConnectMode = 0;
            m_nRealChannel[slot] = -1;
            continue;
        }
        const CInfoServer& real = *record->m_pRealServer;
        place.m_nIndex = real.m_nIndex;
        place.m_strName = real.m_strName;
        place.m_strIP = real.m_strIP;
        place.m_strMAC = real.m_strMAC;
        place.m_nPort = real.m_nPort;
        place.m_strModel = real.m_strModel;
        place.m_bySWRUse = real.m_bySWRUse;
        place.m_byRight = real.m_byRight;
        place.m_strMemo = real.m_strMemo;
        place.m_strLoginID = PlaceLoginId(real);
        place.m_strLoginPW = PlaceLoginPassword(real);
        // SendLiveChecks skips places where this is 0.
        place.m_byConnectMode = 1;
        m_nRealChannel[slot] = record->m_nRealCHIndex;
        if (ISessionWindow* wnd = Window(i)) {
            // The window is told both identities: the virtual server's index and name, and the
            // real server's port, name, index and model. Real channels are stored from 0 but
            // passed from 1, so index 2 becomes channel 3.
            wnd->CHInfo(m_nTab, i + 1, virt.m_nIndex, virt.m_strName, real.m_nPort,
                        record->m_nRealCHIndex + 1, record->m_strName, true, real.m_strName,
                        real.m_nIndex, real.String2Model());
            wnd->InitView(0, 0, kInitWidth, kInitHeight, kInitWidth, kInitHeight);
        }
        mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    m_wChannelMask = mask;
    // One control connection per real server, through the first place that
    // shows it; a place whose connect fails leaves the next one to try.
    for (int i = 0; i < kPlaces; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (m_nRealChannel[slot] == -1 || m_bShared[slot] != 0) {
            continue;
        }
        CInfoServer& place = *m_pChannelServer[slot];
        if (m_pCalls == nullptr || !m_pCalls->ServerConnect(place, m_pDlg, 1, m_nTab)) {
            continue;
        }
        // Scans from 0, not from i + 1, so that an earlier place whose connect failed is marked as
        // well. If places 0, 1 and 3 show one server and place 0 fails, place 1 connects and marks
        // 0 and 3 as shared.
        for (int j = 0; j < kPlaces; ++j) {
            const auto other = static_cast<std::size_t>(j);
            if (j != i && m_nRealChannel[other] != -1 &&
                m_pChannelServer[other]->m_nIndex == place.m_nIndex) {
                m_bShared[other] = 1;
            }
        }
    }
    if (mask != 0) {
        StartPump();
    }
}

// Opens the live streams of the places that show one real server. Windows already connected are
// skipped, so a repeated call does not restart their pictures.
void CServerSession::ConnectVirtualChannels(int serverIndex, std::uint8_t connNo) {
    for (int i = 0; i < kPlaces; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        ISessionWindow* wnd = Window(i);
        const CInfoServer& place = *m_pChannelServer[slot];
        if (wnd == nullptr || m_nRealChannel[slot] == -1 || place.m_nIndex != serverIndex ||
            wnd->IsConnected()) {
            continue;
        }
        wnd->CHConnect(AddressOf(place), 1, true, true, connNo);
        wnd->SetPause(true);
    }
}

// Closes only the windows of one real server, leaving the mask as it is. The pump state is read
// before the stop so that a pump that was already stopped is not started by the close.
void CServerSession::CloseVirtualChannels(int serverIndex) {
    const bool pumping = IsPumping();
    StopPump();
    for (int i = 0; i < kPlaces; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        ISessionWindow* wnd = Window(i);
        if (wnd != nullptr && m_nRealChannel[slot] != -1 &&
            m_pChannelServer[slot]->m_nIndex == serverIndex) {
            wnd->SetCHCmd(kCodePauseClose, false, 0);
        }
    }
    if (pumping) {
        StartPump();
    }
}

// The -1 test stops a search for channel -1 from matching empty places. The loop runs to the end,
// so if places 2 and 9 both match, the answer is 9.
int CServerSession::FindPlace(int serverIndex, int realChannel) const {
    int found = -1;
    for (int i = 0; i < kPlaces; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (m_nRealChannel[slot] != -1 && m_nRealChannel[slot] == realChannel &&
            m_pChannelServer[slot]->m_nIndex == serverIndex) {
            found = i;
        }
    }
    return found;
}

// A window gets the command only if its place is below m_nCount and its mask bit is set: count 4
// with mask 0xFFFF reaches places 0 to 3.
void CServerSession::SetCHCmd(std::uint8_t code, bool flag, int value) {
    const std::uint16_t mask = m_wChannelMask;
    const int count = m_nCount;
    for (int i = 0; i < count && i < kPlaces; ++i) {
        ISessionWindow* wnd = Window(i);
        if (wnd != nullptr && HasBit(mask, i)) {
            wnd->SetCHCmd(code, flag, value);
        }
    }
}

// Also restarts a running pump. Phase 0 makes the first tick a read, so file playback has read
// before it shows.
bool CServerSession::StartPump() {
    StopPump();
    m_nPhase = 0;
    const bool ok = m_pTimer->Start(kPumpPeriodMs, [this] { PumpTick(); });
    m_uTimerID = ok ? 1u : 0u;
    return ok;
}

// Is called even when nothing was started, as in the constructor, so the timer's Stop must accept
// being idle.
void CServerSession::StopPump() {
    m_pTimer->Stop();
    m_uTimerID = 0;
}

bool CServerSession::IsPumping() const {
    return m_pTimer->IsRunning();
}

// Phase 0 reads and phase 1 shows, so at a 4 ms period each comes round about every 8 ms. Mask and
// state are copied once, so a change made during the tick does not split it between old and new
// values.
void CServerSession::PumpTick() {
    const std::uint8_t phase = m_nPhase.load();
    m_nPhase = phase == 0 ? 1 : 0;
    const std::uint16_t mask = m_wChannelMask;
    const std::uint8_t state = m_byState;
    // A gateway tab shows the main window's gateway windows; its own live
    // windows have nothing to read or show.
    if (phase == 0) {
        // Only the file playback states pass this test; idle, live and search have no read step
        // here.
        if (state <= kSearch || state == kGateway) {
            return;
        }
        for (int i = 0; i < kPlaces; ++i) {
            ISessionWindow* wnd = Window(i);
            if (wnd != nullptr && HasBit(mask, i) && !wnd->IsPaused() && !wnd->IsStepMode()) {
                wnd->ReadFrame();
            }
        }
        return;
    }
    // Holding the display does not skip the windows: they are still called, with false.
    const bool show = m_bHoldDisplay != 1;
    const int count = m_nCount;
    // The tiles shown in this tick are repainted together after it.
    const platform::RepaintBatch repaints;
    for (int i = 0; i < kPlaces; ++i) {
        ISessionWindow* wnd = Window(i);
        if (wnd == nullptr || !HasBit(mask, i)) {
            continue;
        }
        // Playback leaves paused and stepping windows alone. Idle serves the whole mask, live and
        // search only places below the count, and a gateway matches neither branch.
        if (state > kSearch && state != kGateway) {
            if (!wnd->IsPaused() && !wnd->IsStepMode()) {
                wnd->ReceiveFrameCheck(show);
            }
        } else if (state == kIdle || ((state == kLive || state == kSearch) && i < count)) {
            wnd->ReceiveFrameCheck(show);
        }
    }
}

// Goes by the count and ignores the mask. Only live windows are paused and lose their event
// display; in other states they are just hidden, and the pump is not stopped.
void CServerSession::HideWindows() {
    const int count = m_nCount;
    for (int i = 0; i < count && i < kPlaces; ++i) {
        ISessionWindow* wnd = Window(i);
        if (wnd == nullptr) {
            continue;
        }
        if (m_byState == kLive) {
            wnd->SetPause(true);
            wnd->SetEventDisplay(false);
        }
        wnd->Show(false);
    }
}

// Recording must end before Reset, which overwrites the mask and count that select the recording
// windows. The disconnect then goes to every existing window, masked or not. No server call is
// made, so the control connection is left to the caller.
void CServerSession::CloseChannels() {
    StopPump();
    SetCHCmd(kCodeRecordEnd, false, 0);
    Reset(true);
    for (ISessionWindow* wnd : m_pLiveWnd) {
        if (wnd != nullptr) {
            wnd->SetCHCmd(kCodePauseDisconnect, false, 0);
        }
    }
}

// Unlike CloseChannels this keeps the server, state and mask, so the tab can be connected again.
// The pump stays stopped.
void CServerSession::CloseLive() {
    StopPump();
    const std::uint16_t mask = m_wChannelMask;
    for (int i = 0; i < kPlaces; ++i) {
        ISessionWindow* wnd = Window(i);
        if (wnd != nullptr && HasBit(mask, i)) {
            wnd->SetCHCmd(kCodePauseClose, false, 0);
        }
    }
}

void CServerSession::SetPause(bool pause, bool send) {
    m_bPause = pause ? 1 : 0;
    if (send) {
        SetCHCmd(kCodePause, pause, 0);
    }
}

// The pump stops first, so no tick is inside a window when the pause arrives. Restarting it is up
// to the caller: SetDirection does, StepFrame and Halt do not.
void CServerSession::StopPumpAndPause() {
    StopPump();
    SetPause(true, true);
}

void CServerSession::SetDirection(bool forward) {
    StopPumpAndPause();
    if (m_byState == kSearch) {
        if (m_pServer != nullptr && m_pCalls != nullptr) {
            // The low byte carries the speed and the next bits the direction: speed 4 gives 0x104
            // forward and 0x204 backward. Speed bits above 255 are cut off.
            const auto value =
                static_cast<std::uint16_t>((m_nSpeed & 0xFF) | (forward ? 0x100 : 0x200));
            m_pCalls->SetSearchPause(*m_pServer, 0);
            m_pCalls->SetSearchDirectSpeed(*m_pServer, value);
        }
    } else {
        m_nPhase = 0;
        SetCHCmd(kCodeDirection, forward, 0);
    }
    StartPump();
}

// Idle, live and search ignore the step. The pump stays stopped afterwards, so no tick reads past
// the frame stepped to.
void CServerSession::StepFrame(bool forward) {
    if (m_byState <= kSearch) {
        return;
    }
    StopPumpAndPause();
    SetCHCmd(kCodeStep, forward, 0);
}

// Accepts just the two halt codes and passes the given one on unchanged, after the pause.
void CServerSession::Halt(std::uint8_t code) {
    if ((code != kCodeHalt18 && code != kCodeHalt19) || m_byState <= kSearch) {
        return;
    }
    StopPumpAndPause();
    SetCHCmd(code, false, 0);
}

// Tells only the windows. In search the server learns the new speed at the next SetDirection,
// which reads m_nSpeed.
void CServerSession::SetSpeed(int speed) {
    m_nSpeed = speed;
    SetCHCmd(kCodeSpeed, false, speed);
}

void CServerSession::RecordStart() {
    m_bRecord = 1;
    SetCHCmd(kCodeRecordStart, false, 0);
}

void CServerSession::RecordEnd() {
    m_bRecord = 0;
    SetCHCmd(kCodeRecordEnd, false, 0);
}

void CServerSession::ReadConfig() {
    SetCHCmd(kCodeReadConfig, false, 0);
}

// Also gets the pump going again after StepFrame or Halt left it stopped.
void CServerSession::SearchStart() {
    SetCHCmd(kCodeSearchStart, false, 0);
    StartPump();
}

// The line and key-frame flags record the last mode sent; Reset keeps them, and ConnectLive sets
// both anew.
void CServerSession::LineOn() {
    m_bLineOff = 0;
    SetCHCmd(kCodeLineOn, false, 0);
}

void CServerSession::LineOff() {
    m_bLineOff = 1;
    SetCHCmd(kCodeLineOff, false, 0);
}

void CServerSession::AllFrames() {
    m_bKeyFrameOnly = 0;
    SetCHCmd(kCodeAllFrames, false, 0);
}

void CServerSession::KeyFrameOnly() {
    m_bKeyFrameOnly = 1;
    SetCHCmd(kCodeKeyFramesOnly, false, 0);
}

bool CServerSession::IsVirtual() const {
    return m_pServer != nullptr && m_pServer->m_byType == 1;
}

// Compares addresses, not server indexes, so the real server a place was copied from does not
// count as held. Null is refused first because it would equal an unset m_pServer.
bool CServerSession::Holds(const CInfoServer* server) const {
    if (server == nullptr) {
        return false;
    }
    if (m_pServer == server) {
        return true;
    }
    for (const auto& place : m_pChannelServer) {
        if (place.get() == server) {
            return true;
        }
    }
    return false;
}

void CServerSession::SendLiveChecks() {
    // A gateway is reached through its monitor controls, not Servoc.
    if (m_pServer == nullptr || m_pCalls == nullptr || m_byState == kGateway) {
        return;
    }
    if (IsVirtual()) {
        for (int i = 0; i < kPlaces; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            CInfoServer& place = *m_pChannelServer[slot];
            // Shared places are skipped, so four places on one real server cause a single check,
            // sent through the place that holds the connection.
            if (m_nRealChannel[slot] != -1 && place.m_byConnectMode != 0 && m_bShared[slot] == 0) {
                m_pCalls->SendLiveCheck(place);
            }
        }
        return;
    }
    if (m_pServer->m_byConnectMode != 0) {
        m_pCalls->SendLiveCheck(*m_pServer);
    }
}
