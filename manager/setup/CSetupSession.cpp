/*
 * Drives a device's setup from the first connection back to the normal view, as a state machine
 * fed by buttons, a timer and notices. Start opens a setup connection, or goes straight to the
 * Basic page when a discovery reply has already filled the server's data. After the login, pages
 * are requested and the arriving blocks land in the shared SetupBlocks with their loaded flags.
 * Leave checks the typed values and starts the save chain, in which a saved notice brings on the
 * next send until SetupEnd. The close is then waited out before EndSetupMode resets the state.
 */
#include "manager/setup/CSetupSession.h"

#include "outside/Servoc/CInfoServer.h"
#include "outside/Servoc/ServocNotices.h"

#include <cstring>

namespace {

// A null server gives 0, and IsCamera(0) is true, so a caller has to rule out null before it asks
// for a camera. IsDvr(0) is false, which is why OnPageButton gets by without a null test of its
// own.
unsigned ModelOf(const CInfoServer* server) {
    return server != nullptr ? server->String2Model() : 0;
}

// The block bytes never outlive their use: passwords ride in some of them.
void Wipe(QByteArray* bytes) {
    // clear() alone would drop the buffer with its contents still in memory, so the bytes are
    // zeroed first.
    if (!bytes->isEmpty()) {
        std::memset(bytes->data(), 0, static_cast<std::size_t>(bytes->size()));
    }
    bytes->clear();
}

}  // namespace

CSetupSession::CSetupSession(ISetupServoc& servoc, ISetupHost& host, SetupBlocks& blocks)
    : m_servoc(servoc), m_host(host), m_blocks(blocks) {}

// The result is the window's page number, one above the page number the device uses: button 1010
// gives 5, and OnPageButton then requests setup page 4. The Basic page, 7, has no button here.
int CSetupSession::PageOfButton(int button) {
    switch (button) {
        case 1001:
            return 2;
        case 1002:
            return 3;
        case 1003:
            return 4;
        case 1010:
            return 5;
        case 1004:
            return 6;
        default:
            return 0;
    }
}

// Compares pointers and reads nothing through `server`, so a handler that calls this first can be
// handed the pointer of an object other than the selected one.
bool CSetupSession::Ours(CInfoServer* server) const {
    return server != nullptr && server == Selected();
}

void CSetupSession::Start() {
    CInfoServer* server = Selected();
    if (m_setupMode || server == nullptr || server->m_byType == 1) {
        return;
    }
    const unsigned model = ModelOf(server);
    if (model >= 0x9000 || (!IsCamera(model) && !IsDvr(model))) {
        return;
    }
    if (IsCamera(model)) {
        if (server->m_bInfoRead != 0) {
            // Filled by a discovery reply: the Basic page without a connection.
            ClearLoaded();
            m_setupMode = true;
            m_host.EnterSetupLook(false);
            m_host.ShowPage(7);
            // A copy of the server's bytes, so wiping it below leaves the server's own data
            // intact.
            QByteArray block(reinterpret_cast<const char*>(server->m_WebInfo.byData),
                             static_cast<int>(WEBINFO_DATA::kSize));
            m_blocks.basicLoaded = m_blocks.basic.Load(block, model);
            Wipe(&block);
            // PageLoaded takes the device's page number, 9, where ShowPage above takes the
            // window's, 7, for the same Basic page.
            m_host.PageLoaded(9);
            return;
        }
        if (server->m_byRight != 1) {
            return;
        }
    }
    // Set before connecting, because OnLoginOk accepts a login only in this mode. A failed connect
    // puts it back to 0, since the live check and Leave take a nonzero mode as a setup connection
    // in use.
    server->m_byConnectMode = CONNECT_SETUP;
    if (!m_servoc.ServerConnect(server)) {
        server->m_byConnectMode = 0;
        m_host.ShowText(kTextConnectFailed);
        return;
    }
    // A flag left over from before would make SetupLoadPage believe the page is here already and
    // never ask this device for it.
    ClearLoaded();
    m_host.StartLiveCheckTimer();
    m_setupMode = true;
    m_host.EnterSetupLook(IsDvr(model));
    if (IsDvr(model)) {
        m_host.ShowPage(2);
        SetupLoadPage(1);
    } else {
        m_host.ShowPage(7);
    }
}

void CSetupSession::OnPageButton(int button) {
    const int page = PageOfButton(button);
    if (!m_setupMode || page == 0 || !IsDvr(ModelOf(Selected()))) {
        return;
    }
    m_host.ShowPage(page);
    SetupLoadPage(page - 1);
}

void CSetupSession::SetupLoadPage(int page) {
    CInfoServer* server = Selected();
    if (server == nullptr) {
        return;
    }
    // The Record page is spread over two device blocks, 2 and 6, each with its own loaded state. A
    // number outside 1 to 6 counts as not loaded.
    const bool loaded =
        (page == 1 && m_blocks.screenLoaded) || (page == 2 && m_blocks.record.FirstLoaded()) ||
        (page == 3 && m_blocks.eventLoaded) || (page == 4 && m_blocks.commLoaded) ||
        (page == 5 && m_blocks.systemLoaded) || (page == 6 && m_blocks.record.SecondLoaded());
    // Before the login a request has nowhere to go; the login asks for the
    // first pages itself.
    if (loaded || server->m_byLogin == 0) {
        return;
    }
    m_servoc.SetupLoad(server, static_cast<WORD>(page));
}

void CSetupSession::OnLiveCheckTimer() {
    CInfoServer* server = Selected();
    // OnSetupClosed sets the mode to 0, so a tick during the close wait sends nothing.
    if (server != nullptr && server->m_byConnectMode != 0) {
        m_servoc.SendLiveCheck(server);
    }
}

// The selected server wins if another entry holds the same socket value. An unknown socket gives
// null, which OnServerSocket drops.
CInfoServer* CSetupSession::ServerOfSocket(CInfoServer* selected,
                                           const std::vector<CInfoServer*>& servers,
                                           SOCKET socket) {
    if (selected != nullptr && selected->m_hSocket == socket) {
        return selected;
    }
    for (CInfoServer* s : servers) {
        if (s != nullptr && s->m_hSocket == socket) {
            return s;
        }
    }
    return nullptr;
}

void CSetupSession::OnServerSocket(CInfoServer* server, std::intptr_t lParam) {
    // The low 16 bits carry the event and the high 16 bits an error code, as in Winsock's
    // asynchronous select message. 0x00000010 leads to SendLogin, while 0x274D0010 has a nonzero
    // high half and is dropped.
    const auto packed = static_cast<std::uint32_t>(lParam);
    if (server == nullptr || (packed >> 16) != 0) {
        return;
    }
    switch (packed & 0xFFFFu) {
        case 1:  // read
            m_servoc.ReceivePacketControl(server);
            break;
        case 16:  // connect
            m_servoc.SendLogin(server);
            break;
        default:
            break;
    }
}

bool CSetupSession::OnNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam,
                             const std::vector<CInfoServer*>& servers) {
    // For WM_SERVER_SOCKET wParam is a socket number, and this cast value goes unused there. The
    // handlers of the other messages put it through Ours before they read anything through it.
    auto* server = reinterpret_cast<CInfoServer*>(wParam);
    switch (message) {
        case WM_SERVER_SOCKET:
            OnServerSocket(ServerOfSocket(Selected(), servers, static_cast<SOCKET>(wParam)),
                           lParam);
            return true;
        case WM_SERVER_LOGIN_OK:
            return OnLoginOk(server);
        case WM_SERVER_SETUP_DATA:
            if (lParam != 0) {
                OnSetupData(server, *reinterpret_cast<const SETUP_DATA*>(lParam));
            }
            return true;
        case WM_SERVER_SETUP_SAVED:
            SaveNext(server);
            return true;
        case WM_SERVER_SETUP_CLOSED:
            OnSetupClosed(server);
            return true;
        case WM_SERVER_CLOSED:
            return OnServerClosed(server);
        default:
            return false;
    }
}

bool CSetupSession::OnLoginOk(CInfoServer* server) {
    // An information connection of another server may log in during setup;
    // its notice is not the session's.
    if (!m_setupMode || !Ours(server) || server->m_byConnectMode != CONNECT_SETUP) {
        return false;
    }
    if (IsDvr(ModelOf(server))) {
        // Enabled only now, because SetupLoadPage drops a request made before the login.
        m_host.EnablePageButtons(true);
        m_servoc.SetupLoad(server, 1);
        m_servoc.SetupLoad(server, 2);
    } else {
        m_servoc.SetupLoad(server, 9);
    }
    return true;
}

void CSetupSession::OnLoginFail(CInfoServer* server) {
    // A discovered camera is set up without a connection, so a failed login does not end its
    // session; that is what the m_bInfoRead test keeps apart.
    if (m_setupMode && Ours(server) && server->m_bInfoRead == 0) {
        server->m_byConnectMode = 0;
        EndSetupMode();
    }
}

void CSetupSession::Refuse(int page, int length, const QString& expected) {
    m_host.ShowMessage(QStringLiteral("The device sent setup page %1 with %2 bytes; the page takes "
                                      "%3. It is not shown and will not be saved.")
                           .arg(page)
                           .arg(length)
                           .arg(expected));
}

void CSetupSession::OnSetupData(CInfoServer* server, const SETUP_DATA& data) {
    if (!m_setupMode || !Ours(server)) {
        return;
    }
    // wLength is the record's own claim, so it is capped at the buffer size to keep the copy
    // inside byData. The loaders below then judge the page by this capped length.
    const int length = std::min<int>(data.wLength, static_cast<int>(data.byData.size()));
    QByteArray block(reinterpret_cast<const char*>(data.byData.data()), length);
    const unsigned model = ModelOf(server);
    bool ok = true;
    switch (data.wPage) {
        case 1:
            ok = m_blocks.screen.Load(block, model);
            // A refused block leaves the flag false: SaveStep then skips the page, and
            // SetupLoadPage asks for it again the next time it is opened.
            m_blocks.screenLoaded = ok;
            if (!ok) {
                Refuse(1, length, QStringLiteral("621 or 877"));
            }
            break;
        case 2:
            // The record block keeps its own loaded state, read through FirstLoaded and
            // SecondLoaded, so no flag is set here.
            ok = m_blocks.record.LoadFirst(block);
            if (!ok) {
                Refuse(2, length, QStringLiteral("at least 558"));
            }
            break;
        case 3:
            ok = m_blocks.event.Load(block, model);
            m_blocks.eventLoaded = ok;
            if (!ok) {
                Refuse(3, length, QStringLiteral("1661"));
            }
            break;
        case 4:
            ok = m_blocks.comm.Load(block);
            m_blocks.commLoaded = ok;
            if (!ok) {
                Refuse(4, length, QStringLiteral("334"));
            }
            break;
        case 5:
            ok = m_blocks.system.Load(block, model);
            m_blocks.systemLoaded = ok;
            if (!ok) {
                Refuse(5, length, QStringLiteral("142"));
            }
            break;
        case 6:
            ok = m_blocks.record.LoadSecond(block);
            break;
        case 9:
            // Tested before the memcpy, which takes exactly kSize bytes and would read past the
            // end of a shorter block.
            if (length != static_cast<int>(WEBINFO_DATA::kSize)) {
                Refuse(9, length, QStringLiteral("224"));
                ok = false;
                break;
            }
            {
                WEBINFO_DATA info;
                std::memcpy(info.byData, block.constData(), WEBINFO_DATA::kSize);
                server->SetWebInfoData(info);
                std::memset(info.byData, 0, WEBINFO_DATA::kSize);
            }
            m_blocks.basicLoaded = m_blocks.basic.Load(block, model);
            break;
        default:
            ok = false;
            break;
    }
    Wipe(&block);
    if (ok) {
        m_host.PageLoaded(data.wPage);
    }
}

// Calls Check on all five blocks, loaded or not, and lets the loop ignore the errors of pages that
// never arrived. The page numbers are the window's, so Screen is 2. Record is absent because it is
// never sent. The first error in table order stops the save before any block has gone out, so the
// device is not left with half of the changes.
bool CSetupSession::CheckTyped() {
    struct Step {
        bool loaded;
        int page;
        const char* name;
        std::optional<SetupFieldError> error;
    };
    const Step steps[] = {
        {m_blocks.screenLoaded, 2, "Screen", m_blocks.screen.Model().Check()},
        {m_blocks.eventLoaded, 4, "Event", m_blocks.event.Model().Check()},
        {m_blocks.commLoaded, 5, "Communication", m_blocks.comm.Check()},
        {m_blocks.systemLoaded, 6, "System", m_blocks.system.Model().Check()},
        {m_blocks.basicLoaded, 7, "Basic", m_blocks.basic.Check()},
    };
    for (const Step& s : steps) {
        if (s.loaded && s.error) {
            m_host.ShowPage(s.page);
            m_host.FocusControl(s.page, s.error->control);
            m_host.ShowMessage(QStringLiteral("%1 setup: %2. Nothing has been sent.")
                                   .arg(QString::fromLatin1(s.name), s.error->message));
            return false;
        }
    }
    return true;
}

// True means the session took the request, not that setup has ended: Cancel, a failed check and a
// running wait return true as well.
bool CSetupSession::Leave() {
    if (!m_setupMode) {
        return false;
    }
    if (m_closeWait) {
        return true;
    }
    if (m_discoveryWait) {
        // The device never answered the discovered camera's block: the user
        // can still leave (nothing is sent again).
        EndSetupMode();
        return true;
    }
    CInfoServer* server = Selected();
    if (server == nullptr) {
        EndSetupMode();
        return true;
    }
    const unsigned model = ModelOf(server);
    if (server->m_bInfoRead != 0 && IsCamera(model)) {
        const ISetupHost::Answer answer = m_host.Ask(kTextLeaveQuestion);
        if (answer == ISetupHost::kCancel) {
            return true;
        }
        if (answer == ISetupHost::kYes) {
            if (!CheckTyped()) {
                return true;
            }
            // With the block out, setup mode stays until OnDiscoveryAck or a second Leave. A
            // result of 0 means there is no reply to wait for, so the session ends at once, as it
            // does after No.
            if (SaveBasic(server) == 1) {
                m_discoveryWait = true;
                return true;
            }
        }
        EndSetupMode();
        return true;
    }
    if (server->m_byConnectMode == 0) {
        return true;
    }
    const ISetupHost::Answer answer = m_host.Ask(kTextLeaveQuestion);
    switch (answer) {
        case ISetupHost::kCancel:
            break;
        case ISetupHost::kYes:
            if (CheckTyped()) {
                // A camera has only the Basic block and starts at the last state; a DVR starts at
                // the head of the chain. This direct SaveNext call sends the first block, and
                // later ones follow from the saved notices.
                m_saveState = IsCamera(model) ? kSaveLast : kSaveScreen;
                SaveNext(server);
            }
            break;
        case ISetupHost::kNo:
            // Nothing is sent on this path, and there is no SetupEnd and no close wait: the
            // connection is closed and setup mode ends right here.
            server->m_byConnectMode = 0;
            m_servoc.ServerClose(server);
            ClearLoaded();
            EndSetupMode();
            break;
    }
    return true;
}

void CSetupSession::Send(CInfoServer* server, int page, const QByteArray& block) {
    m_servoc.SetupSave(server, page, static_cast<int>(block.size()),
                       reinterpret_cast<const BYTE*>(block.constData()));
}

// Returns 1 when a block is out and an answer is due, 0 when there is nothing to wait for. The
// loaded flag drops before the send, so the same block cannot go out twice.
int CSetupSession::SaveBasic(CInfoServer* server) {
    if (!m_blocks.basicLoaded) {
        return 0;
    }
    m_blocks.basicLoaded = false;
    QByteArray block = m_blocks.basic.SaveBlock();
    m_blocks.basic.WipeAdmin();
    int result = 1;
    if (server->m_bInfoRead == 0) {
        Send(server, 9, block);
    } else if (!m_host.SendDiscoverySettings(block)) {
        result = 0;
    }
    Wipe(&block);
    m_host.BlockSent(9);
    return result;
}

// Returns 1 after sending a block and 0 when the state has nothing to send, which lets SaveNext
// move on in the same call. The loaded flag drops as the page is encoded, so a page goes out once.
// kSaveLast reaches the default case and sends nothing for a DVR.
int CSetupSession::SaveStep(std::uint8_t state) {
    CInfoServer* server = Selected();
    QByteArray block;
    int page = 0;
    switch (state) {
        case kSaveScreen:
            if (!m_blocks.screenLoaded) {
                return 0;
            }
            m_blocks.screenLoaded = false;
            block = m_blocks.screen.Encode();
            page = 1;
            break;
        case kSaveRecord:
            // The Record page shows; it never sends.
            m_blocks.record.ClearFirstLoaded();
            return 0;
        case kSaveEvent:
            if (!m_blocks.eventLoaded) {
                return 0;
            }
            m_blocks.eventLoaded = false;
            block = m_blocks.event.Encode();
            page = 3;
            break;
        case kSaveComm:
            if (!m_blocks.commLoaded) {
                return 0;
            }
            m_blocks.commLoaded = false;
            block = m_blocks.comm.Encode();
            page = 4;
            break;
        case kSaveSystem:
            if (!m_blocks.systemLoaded) {
                return 0;
            }
            m_blocks.systemLoaded = false;
            block = m_blocks.system.Encode();
            page = 5;
            break;
        default:
            return 0;
    }
    Send(server, page, block);
    Wipe(&block);
    return 1;
}

void CSetupSession::SaveNext(CInfoServer* server) {
    if (!m_setupMode || !Ours(server)) {
        return;
    }
    if (IsCamera(ModelOf(server))) {
        // The first call sends Basic and moves to kSaveDone; the saved notice then comes back here
        // and reaches SetupEnd below. Without a loaded Basic page, SetupEnd follows immediately.
        if (m_saveState == kSaveLast) {
            m_saveState = kSaveDone;
            if (SaveBasic(server) == 0) {
                m_servoc.SetupEnd(server);
            }
            return;
        }
        m_servoc.SetupEnd(server);
        return;
    }
    // Each row is a state and its successor. With only Event and System loaded, the first call
    // passes 0x40 and 0x20, sends page 3 at 0x10 and returns with state 0x08. The next notice
    // passes 0x08, sends page 5 at 0x04 and leaves 0x02. The one after that finds nothing more to
    // send and ends the setup. The rows must stay in chain order, because the loop runs forward
    // only.
    static constexpr std::uint8_t kChain[][2] = {
        {kSaveScreen, kSaveRecord}, {kSaveRecord, kSaveEvent}, {kSaveEvent, kSaveComm},
        {kSaveComm, kSaveSystem},   {kSaveSystem, kSaveLast},  {kSaveLast, kSaveDone}};
    for (const auto& step : kChain) {
        if (m_saveState != step[0]) {
            continue;
        }
        // Advanced before the send: if the step sends nothing, the next row matches in this same
        // loop, and if it sends, the next notice resumes at the right state.
        m_saveState = step[1];
        const int result = SaveStep(step[0]);
        if (result != 0) {
            return;  // 1: wait for SETUP_SAVED
        }
    }
    m_servoc.SetupEnd(server);
}

void CSetupSession::OnSetupClosed(CInfoServer* server) {
    // The m_closeWait test keeps a repeated notice from closing again and restarting the wait.
    if (!m_setupMode || !Ours(server) || m_closeWait) {
        return;
    }
    server->m_byConnectMode = 0;
    m_servoc.ServerClose(server);
    m_closeWait = true;
    m_host.BeginCloseWait(kCloseWaitMs);
}

void CSetupSession::CloseWaitOver() {
    // The wait may run out after the session has ended some other way; the cleared flag then makes
    // this call do nothing.
    if (!m_closeWait) {
        return;
    }
    m_closeWait = false;
    EndSetupMode();
}

// Session number and mode are reset for the selected server even outside setup mode, where the
// result is false and the window handles the notice. During the close wait the result is true, but
// setup mode stays on until CloseWaitOver.
bool CSetupSession::OnServerClosed(CInfoServer* server) {
    if (!Ours(server)) {
        return false;
    }
    server->m_nSession = -1;
    server->m_byConnectMode = 0;
    if (!m_setupMode || m_closeWait) {
        // The close that SETUP_CLOSED asked for: the wait ends setup mode.
        return m_setupMode;
    }
    EndSetupMode();
    return true;
}

void CSetupSession::OnDiscoveryAck() {
    // A reply counts only while a discovered camera's block is out.
    if (m_setupMode && m_discoveryWait) {
        EndSetupMode();
    }
}

// For five pages only the flags fall. The record block holds its loaded state itself, so it is
// cleared through its own method.
void CSetupSession::ClearLoaded() {
    m_blocks.screenLoaded = false;
    m_blocks.eventLoaded = false;
    m_blocks.commLoaded = false;
    m_blocks.systemLoaded = false;
    m_blocks.basicLoaded = false;
    m_blocks.record.Clear();
}

// Reached from several paths and does not close a connection; ServerClose is up to the caller. The
// discovery path never started the live check timer, so stopping it must be harmless when it is
// not running.
void CSetupSession::EndSetupMode() {
    m_host.StopLiveCheckTimer();
    m_host.LeaveSetupLook();
    m_setupMode = false;
    m_closeWait = false;
    m_discoveryWait = false;
    m_saveState = 0;
    // A page is this session's: the next session asks the device again.
    ClearLoaded();
    m_blocks.basic.WipeAdmin();
    m_host.ShowServer();
}
