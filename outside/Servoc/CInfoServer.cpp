/*
 * Runs one device connection behind a record that the programs read directly. Calls that reach the
 * device go through a Connection, which owns the link and is made on first need. The link answers
 * through the listener methods: they update the record first and then post a notice, so the
 * receiver finds the new values in place. Requests are carried to the link's thread and checked
 * there against m_open, because the connection may have ended in between. ServerConnect has to
 * succeed before any request is sent; without an open connection requests are dropped silently.
 */
#include "outside/Servoc/CInfoServer.h"

#include "outside/Servoc/CServocLink.h"
#include "outside/Servoc/ServocNotices.h"
#include "outside/Servoc/ServocText.h"

#include <QPointer>

#include <cstring>
#include <ctime>

#include <arpa/inet.h>

namespace {

using platform::LPARAM;
using platform::WPARAM;

// Splits seconds into local calendar fields, with the full year: tm_year 124 becomes 2024. False
// means the time has no calendar form, and the callers then send no request.
bool ToDeviceTime(std::int64_t seconds, servoc::Time* out) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        return false;
    }
    out->year = static_cast<std::uint16_t>(local.tm_year + 1900);
    out->month = static_cast<std::uint8_t>(local.tm_mon + 1);
    out->day = static_cast<std::uint8_t>(local.tm_mday);
    out->hour = static_cast<std::uint8_t>(local.tm_hour);
    out->minute = static_cast<std::uint8_t>(local.tm_min);
    // A leap second travels as the minute's last second.
    out->second = static_cast<std::uint8_t>(std::min(local.tm_sec, 59));
    return true;
}

// The way back from ToDeviceTime. mktime reads the fields as local time and yields -1 for a time
// it cannot represent, which is passed on as it is.
std::int64_t FromDeviceTime(const servoc::Time& t) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    // A negative value lets the C library work out whether summer time applies; a fixed 0 would
    // shift summer times by the daylight offset.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace

// The glue between one object and its link: owns the link, keeps what the
// connection needs (notify window, slot, mode) and turns the link's reports
// into notices. A connection is open from a successful ServerConnect to its
// last notice (WM_SERVER_CLOSED, or WM_SERVER_LOGIN_FAIL when it never
// logged in); nothing of it is posted afterwards.
class CInfoServer::Connection final : public servoc::ILinkListener {
public:
    explicit Connection(CInfoServer* owner) : m_owner(owner), m_link(this) {}

    // Reads the record afresh at each call, so an address or port changed since ServerConnect is
    // picked up.
    bool LinkPeer(sockaddr_in* peer) override { return m_owner->ResolvePeer(peer); }
    // Kept in the record because OnLinkSocket sends this id along as wParam.
    void OnLinkSocketChanged(platform::SocketId id) override { m_owner->m_hSocket = id; }

    void OnLinkSocket(unsigned event) override {
        if (m_open) {
            // Here wParam is the socket; most other notices carry the owner pointer there.
            Post(WM_SERVER_SOCKET, platform::MakeSelectEvent(event, 0), nullptr,
                 static_cast<WPARAM>(m_owner->m_hSocket));
        }
    }

    void OnLinkLoggedIn(const servoc::LoginOk& ok) override {
        m_owner->TakeLogin(ok);
        m_owner->m_byLogin = 1;
        Post(WM_SERVER_LOGIN_OK, m_slot);
    }

    void OnLinkLoginFailed(int code) override {
        m_owner->m_byLogin = 0;
        if (m_open) {
            // Cleared before posting, so a later End() finds the connection closed and adds no
            // WM_SERVER_CLOSED after this last notice.
            m_open = false;
            Post(WM_SERVER_LOGIN_FAIL, code);
        }
    }

    void OnLinkLost() override {
        m_owner->m_byLogin = 0;
        Post(WM_SERVER_DISCONNECTED, m_slot);
        // Live and search connections stay open after a loss, which is what lets Reconnect() go on
        // with them. Any other mode is closed at once, so its notices are WM_SERVER_DISCONNECTED
        // and then WM_SERVER_CLOSED.
        if (m_mode == CONNECT_LIVE || m_mode == CONNECT_SEARCH) {
            Post(WM_SERVER_RECONNECT, m_slot);
            return;
        }
        // If Close() itself leads to OnLinkClosed, the End() below does nothing more, since m_open
        // is already false.
        m_link.Close();
        End();
    }

    void OnLinkClosed() override { End(); }

    void OnLinkMessage(const servoc::Message& message) override {
        if (m_open) {
            // Picks the Handle overload by message type. A plain overload wins over the template,
            // so a type without one of its own lands in the empty template and is ignored.
            std::visit([this](const auto& m) { Handle(m); }, message);
        }
    }

    // Posts the connection's last notice.
    void End() {
        m_owner->m_byLogin = 0;
        if (m_open) {
            m_open = false;
            Post(WM_SERVER_CLOSED, m_slot);
        }
    }

    void Post(unsigned message, LPARAM lParam,
              std::unique_ptr<platform::NoticeBlock> block = nullptr) {
        // The owner pointer as wParam tells a window that serves several connections which one is
        // speaking.
        Post(message, lParam, std::move(block), reinterpret_cast<WPARAM>(m_owner));
    }
    void Post(unsigned message, LPARAM lParam, std::unique_ptr<platform::NoticeBlock> block,
              WPARAM wParam) {
        // QPointer turns null when the notify object is destroyed, so no dangling pointer is
        // handed over here.
        platform::PostNotice(m_notify.data(), message, wParam, lParam, std::move(block));
    }

    // The record rides as the notice's block; lParam points into it.
    template <class T>
    void PostRecord(unsigned message, T record) {
        auto block = std::make_unique<platform::NoticeValue<T>>(std::move(record));
        // Taken before the block is moved. Moving the unique_ptr changes the owner, not the
        // address of the value, so lParam stays valid as long as the block lives.
        LPARAM lParam = reinterpret_cast<LPARAM>(&block->value);
        Post(message, lParam, std::move(block));
    }

    // Runs a request on the link's thread while the connection is open.
    void Request(servoc::Message message) {
        // m_open is tested inside the lambda, not here: the caller may be on another thread, and
        // the connection can end before the lambda runs. The message is moved in, so it does not
        // depend on the caller's data.
        m_link.RunOnOwner([this, message = std::move(message)] {
            if (m_open) {
                m_link.SendRequest(message);
            }
        });
    }

    CInfoServer* m_owner;
    servoc::CServocLink m_link;
    QPointer<QObject> m_notify;
    // Slot and mode are copies made by ServerConnect; changing m_byConnectMode during a connection
    // does not alter how OnLinkLost treats it.
    int m_slot = -1;
    BYTE m_mode = 0;
    // A plain bool, so it belongs to the connection's thread; other threads reach it only through
    // Request.
    bool m_open = false;

private:
    void Handle(const servoc::Event& m) {
        Post(WM_SERVER_EVENT, ServerEventParam(m.channel, m.state));
    }
    void Handle(const servoc::Address& m) {
        // Text that is not dotted IPv4 is dropped without a notice and the earlier relay address
        // stays. GetServerIP uses the new one when m_bySWRUse is 1.
        if (servoc::IsDottedIPv4(m.address)) {
            m_owner->m_strSWRIP = m.address;
            Post(WM_SERVER_ADDRESS, 0);
        }
    }
    void Handle(const servoc::RecRange& m) {
        RECRANGE_DATA range;
        // With a zero begin the record keeps its default values, but the notice still goes out, so
        // the window gets an answer either way. Years are counted from 2000: 2024 is stored as 24.
        if (!m.begin.IsZero()) {
            range.wBeginYear = static_cast<WORD>(m.begin.year - 2000);
            range.wBeginMonth = m.begin.month;
            range.wBeginDay = m.begin.day;
            range.wBeginHour = m.begin.hour;
            range.wBeginMinute = m.begin.minute;
            range.wEndYear = static_cast<WORD>(m.end.year - 2000);
            range.wEndMonth = m.end.month;
            range.wEndDay = m.end.day;
            range.wEndHour = m.end.hour;
            range.wEndMinute = m.end.minute;
        }
        PostRecord(WM_SERVER_REC_RANGE, range);
    }
    void Handle(const servoc::SearchReady&) { Post(WM_SERVER_SEARCH_READY, 0); }
    void Handle(const servoc::SearchState&) { Post(WM_SERVER_SEARCH_STATE, m_slot); }
    void Handle(const servoc::SearchEnd& m) { Post(WM_SERVER_SEARCH_END, m.code); }
    void Handle(const servoc::SetupData& m) {
        // An empty block produces no notice at all, so a waiting window hears nothing for it.
        if (m.block.empty()) {
            return;
        }
        SETUP_DATA data;
        data.wPage = m.page;
        data.wLength = static_cast<WORD>(m.block.size());
        data.byData = m.block;
        PostRecord(WM_SERVER_SETUP_DATA, std::move(data));
    }
    void Handle(const servoc::SetupSaved&) { Post(WM_SERVER_SETUP_SAVED, 0); }
    void Handle(const servoc::SetupClosed&) { Post(WM_SERVER_SETUP_CLOSED, 0); }
    void Handle(const servoc::BackupReply& m) { Post(WM_SERVER_BACKUP_REPLY, m.result); }
    void Handle(const servoc::BackupEnd& m) { Post(WM_SERVER_BACKUP_END, m.code); }
    void Handle(const servoc::BackupProgress& m) {
        // The device's calendar time becomes seconds again for lParam. wParam is the record's
        // m_nIndex, not the owner pointer.
        Post(WM_BACKUP_PROGRESS, static_cast<LPARAM>(FromDeviceTime(m.position)), nullptr,
             static_cast<WPARAM>(static_cast<std::intptr_t>(m_owner->m_nIndex)));
    }
    // Everything else the link passes on is a client's message: nothing to do.
    template <class T>
    void Handle(const T&) {}
};

CInfoServer::CInfoServer() = default;

CInfoServer::~CInfoServer() {
    // The member is emptied before the Connection is destroyed, so code that loads it during the
    // teardown finds null.
    delete m_connection.exchange(nullptr);
}

// Load and store are separate steps, so two threads making the first call together could each
// create a Connection. First use therefore belongs to the connecting thread.
CInfoServer::Connection* CInfoServer::EnsureConnection() {
    Connection* c = m_connection.load();
    if (c == nullptr) {
        c = new Connection(this);
        m_connection.store(c);
    }
    return c;
}

bool CInfoServer::ResolvePeer(sockaddr_in* peer) const {
    const QString address = GetServerIP();
    // The range is checked before the cast to 16 bits, which would otherwise turn port 65537 into
    // 1. On this return peer is left untouched.
    if (!servoc::IsDottedIPv4(address) || m_nPort < 1 || m_nPort > 65535) {
        return false;
    }
    std::memset(peer, 0, sizeof *peer);
    peer->sin_family = AF_INET;
    peer->sin_port = htons(static_cast<std::uint16_t>(m_nPort));
    return inet_pton(AF_INET, address.toLatin1().constData(), &peer->sin_addr) == 1;
}

void CInfoServer::TakeLogin(const servoc::LoginOk& ok) {
    // Padded to four upper-case hex digits, so 0xA1 becomes "00A1". String2Model accepts exactly
    // four digits, which makes the padding necessary.
    m_strModel = QStringLiteral("%1").arg(ok.model, 4, 16, QLatin1Char('0')).toUpper();
    m_byRight = ok.right;
    m_byConnNo = ok.connNo;
    m_byQuad = ok.quad;
    m_byNameKind = ok.nameKind;
    m_byIPType = ok.ipType;
    m_byCaps = ok.caps;
    m_wWebPort = ok.webPort;
    m_byWebFlag = ok.webFlag;
    m_strMAC = QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", ok.mac[0], ok.mac[1], ok.mac[2],
                                 ok.mac[3], ok.mac[4], ok.mac[5]);
    // No relay, or one that is not an address we can use: keep what we had.
    if (servoc::IsDottedIPv4(ok.relayAddress)) {
        m_strSWRIP = ok.relayAddress;
    }
    for (int i = 0; i < 16; ++i) {
        servoc::FillChannelName(ok.names[static_cast<std::size_t>(i)], m_szChName[i],
                                m_wszChName[i], m_szChNameEx[i]);
    }
    m_nDeviceChannels = ok.channels;
    // Must follow the assignment of m_strModel, which it parses. The count the device gave,
    // m_nDeviceChannels, plays no part in the result.
    SetMaxChannel();
}

bool CInfoServer::ServerConnect(QObject* notify, int nType, int nSlot) {
    (void)nType;
    if (notify == nullptr || m_byConnectMode < CONNECT_LIVE || m_byConnectMode > CONNECT_INFO) {
        return false;
    }
    sockaddr_in peer{};
    // Only a test that the record yields an address: this peer is not handed on, as the link
    // obtains its own through LinkPeer.
    if (!ResolvePeer(&peer)) {
        return false;
    }
    Connection* c = EnsureConnection();
    if (c->m_open) {
        return false;
    }
    // Window, slot and mode are in place before Start because the link's reports use them. m_open
    // is set only after Start succeeds, so a failed start leaves the object free for another try.
    c->m_notify = notify;
    c->m_slot = nSlot;
    c->m_mode = m_byConnectMode;
    m_byLogin = 0;
    if (!c->m_link.Start({m_strLoginID, m_strLoginPW, m_byConnectMode})) {
        return false;
    }
    c->m_open = true;
    m_nSession = nSlot;
    return true;
}

void CInfoServer::SendLogin() {
    if (Connection* c = m_connection.load()) {
        c->m_link.RunOnOwner([c] { c->m_link.SendLogin(); });
    }
}

void CInfoServer::ReceivePacketControl() {
    if (Connection* c = m_connection.load()) {
        c->m_link.RunOnOwner([c] { c->m_link.Receive(); });
    }
}

// Goes to the link directly and not by way of Request, so m_open is not consulted here.
void CInfoServer::SendLiveCheck() {
    if (Connection* c = m_connection.load()) {
        c->m_link.RunOnOwner([c] { c->m_link.SendLiveCheck(); });
    }
}

// Posts nothing itself: WM_SERVER_CLOSED follows when the link reports OnLinkClosed.
void CInfoServer::ServerCHClose() {
    Connection* c = m_connection.load();
    if (c != nullptr && c->m_open) {
        c->m_link.CloseGracefully();
    }
}

void CInfoServer::ServerClose() {
    Connection* c = m_connection.load();
    if (c != nullptr && c->m_open) {
        c->m_link.Close();
        // Called directly, so the last notice is already posted when ServerClose returns.
        c->End();
    }
}

bool CInfoServer::Reconnect() {
    Connection* c = m_connection.load();
    // Still open after a loss only in live and search mode; for the other modes OnLinkLost has
    // ended the connection, and this returns false.
    if (c == nullptr || !c->m_open) {
        return false;
    }
    m_byLogin = 0;
    return c->m_link.Reconnect();
}

// Derives the channel count from the model number alone. "8003" gives 9, "9001" gives 16, "4001"
// gives 1 and "2002" gives 4. Text that is no model reads as 0 and ends in the last branch with
// 16.
void CInfoServer::SetMaxChannel() {
    const WORD model = String2Model();
    // Has to come before the test for 0x8000 and above, which would give this model 16.
    if (model == 0x8003) {
        m_nMaxChannel = 9;
    } else if (model >= 0x8000) {
        m_nMaxChannel = 16;
    } else if (model == 0x2001 || (model >= 0x4001 && model <= 0x7FFF)) {
        m_nMaxChannel = 1;
    } else if (model == 0x2002) {
        m_nMaxChannel = 4;
    } else {
        m_nMaxChannel = 16;
    }
}

// Shifts in one hex digit at a time: "8003" runs through 0x8, 0x80, 0x800 and 0x8003. Four digits
// just fill a WORD, so nothing is shifted out. A wrong length or a foreign character gives 0, the
// same as "0000".
WORD CInfoServer::String2Model() const {
    if (m_strModel.size() != 4) {
        return 0;
    }
    WORD value = 0;
    for (QChar ch : m_strModel) {
        const char16_t u = ch.unicode();
        int digit;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else {
            return 0;
        }
        value = static_cast<WORD>((value << 4) | digit);
    }
    return value;
}

// Independent of the ranges in SetMaxChannel: a model without a name here still gets a channel
// count there.
QString CInfoServer::Model2Name(WORD wModel) {
    switch (wModel) {
        case 0x2001:
            return QStringLiteral("BHQ-110");
        case 0x2002:
            return QStringLiteral("BHQ-410");
        case 0x4001:
            return QStringLiteral("TPK-230");
        case 0x4002:
            return QStringLiteral("TPK-340");
        case 0x8001:
            return QStringLiteral("MXL-2730");
        case 0x8002:
            return QStringLiteral("MXL-2720");
        case 0x8003:
            return QStringLiteral("MXL-480");
        case 0x9001:
            return QStringLiteral("MXL-2710");
        case 0xFF00:
            return QStringLiteral("Virtual");
        default:
            return QString();
    }
}

QString CInfoServer::GetServerIP() const {
    // Only the value 1 selects the relay address; any other value means the direct one.
    return m_bySWRUse == 1 ? m_strSWRIP : m_strIP;
}

void CInfoServer::SetAudioCmd(WORD wCommand) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::AudioCmd{wCommand});
    }
}

void CInfoServer::SendAudioIn(bool bSend, int nLength, const BYTE* pData, bool bRaw) {
    Connection* c = m_connection.load();
    // The length must match the chosen format exactly; a shorter or longer piece is dropped, not
    // padded or split.
    const int expected =
        static_cast<int>(bRaw ? servoc::AudioIn::kRawLength : servoc::AudioIn::kAdpcmLength);
    if (c == nullptr || !bSend || pData == nullptr || nLength != expected) {
        return;
    }
    servoc::AudioIn audio;
    audio.format = bRaw ? servoc::AudioIn::kRawPcm : servoc::AudioIn::kAdpcm;
    // Copied because the request may run later on another thread, when the caller's buffer may be
    // gone.
    audio.audio.assign(pData, pData + nLength);
    c->Request(std::move(audio));
}

void CInfoServer::SetRelayCmd(WORD wRelay) {
    if (Connection* c = m_connection.load()) {
        // High byte first, then low byte: 0x0301 is sent as 3 and 1.
        c->Request(servoc::Relay{static_cast<std::uint8_t>(wRelay >> 8),
                                 static_cast<std::uint8_t>(wRelay & 0xFF)});
    }
}

void CInfoServer::MovePTZCmd(const BYTE* pCommand) {
    Connection* c = m_connection.load();
    if (c == nullptr || pCommand == nullptr) {
        return;
    }
    servoc::Ptz ptz;
    // No length comes with pCommand, so the caller must provide at least ptz.block.size() readable
    // bytes.
    std::memcpy(ptz.block.data(), pCommand, ptz.block.size());
    c->Request(ptz);
}

void CInfoServer::SendCamCtrl(bool bOn, WORD wChannel, BYTE by1, BYTE by2, BYTE by3, BYTE by4) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::CamCtrl{
            static_cast<std::uint8_t>(bOn ? 1 : 0), wChannel, {by1, by2, by3, by4}});
    }
}

void CInfoServer::SendOSDCtrl(BYTE byChannel, BYTE by1, BYTE by2) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::OsdCtrl{byChannel, {by1, by2}});
    }
}

void CInfoServer::SendVideoCtrl(WORD wChannel, BYTE byCodec, BYTE byResolution, BYTE byFrameRate,
                                BYTE byBitrate) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::VideoCtrl{wChannel, {byCodec, byResolution, byFrameRate, byBitrate}});
    }
}

void CInfoServer::SetSearchTime(std::int64_t tTime) {
    Connection* c = m_connection.load();
    servoc::SearchTime search;
    // A time that cannot be converted sends nothing, and the caller is not told.
    if (c != nullptr && ToDeviceTime(tTime, &search.start)) {
        c->Request(search);
    }
}

void CInfoServer::SetSearchPause(WORD wPause) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::SearchPause{wPause});
    }
}

void CInfoServer::SetSearchDirectSpeed(WORD wSpeed) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::SearchSpeed{wSpeed});
    }
}

void CInfoServer::SetSearchStop() {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::SearchStop{});
    }
}

void CInfoServer::SetupLoad(WORD wPage) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::SetupLoad{wPage});
    }
}

void CInfoServer::SetupSave(int nPage, int nLength, const BYTE* pData) {
    Connection* c = m_connection.load();
    // The bounds keep the casts below exact: page 65536 would shrink to 0 in 16 bits, and a
    // negative length would make the copied range invalid.
    if (c == nullptr || pData == nullptr || nPage < 1 || nPage > 0xFFFF || nLength < 1 ||
        nLength > static_cast<int>(servoc::kMaxPayload)) {
        return;
    }
    servoc::SetupSave save;
    save.page = static_cast<std::uint16_t>(nPage);
    save.block.assign(pData, pData + nLength);
    c->Request(std::move(save));
}

void CInfoServer::SetupEnd() {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::SetupEnd{});
    }
}

// Changes only the record; nothing is sent to the device.
void CInfoServer::SetWebInfoData(WEBINFO_DATA webInfo) {
    m_WebInfo = webInfo;
}

void CInfoServer::SetBackupTime(std::int64_t tBegin, std::int64_t tEnd) {
    Connection* c = m_connection.load();
    servoc::BackupTime backup;
    // Both ends must convert before anything is sent, so the device does not receive half a range.
    if (c != nullptr && ToDeviceTime(tBegin, &backup.begin) && ToDeviceTime(tEnd, &backup.end)) {
        c->Request(backup);
    }
}

void CInfoServer::SetBackupPause(WORD wPause) {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::BackupPause{wPause});
    }
}

void CInfoServer::SetBackupStop() {
    if (Connection* c = m_connection.load()) {
        c->Request(servoc::BackupStop{});
    }
}

void CInfoServer::SetLinkTimings(int nLoginTimeoutMs, int nCloseWaitMs, int nRetryDelayMs) {
    // May create the Connection ahead of the first ServerConnect, so it belongs on the connecting
    // thread as well.
    EnsureConnection()->m_link.SetTimings({nLoginTimeoutMs, nCloseWaitMs, nRetryDelayMs});
}
