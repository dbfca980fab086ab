/*
 * Turns what is heard on the network into entries of the server list and the database. Datagrams
 * go from OnDiscoverySocket through HandleDatagram to AddFoundDevice or AddFoundWebDevice, while
 * gateway results enter at OnDiscoveryResult; unlisted devices from all three end in AddNewServer.
 * Usually the database row is written first, then the object in the list, and then hooks refresh
 * the window. SendSettings works the other way: it broadcasts a block and notes in m_pending who
 * may answer, and HandleDatagram clears that on the first accepted answer. Hooks are optional and
 * tested before each call.
 */
#include "manager/discovery/CLanDiscovery.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/DbErrors.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/ServerEntryCheck.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/async_socket.h"

#include <QDateTime>
#include <QRegularExpression>

#include <openssl/crypto.h>

#include <cstring>

namespace {

constexpr int kKindServer = 1;
constexpr int kAdded = 0;
constexpr int kModified = 1;

// Gateway texts: the product name becomes part of a 14-character name, the
// two information texts share the 200-character memo.
constexpr int kProductLimit = 24;
constexpr int kInfoLimit = 96;

void ShowError(const CDaoException& e) {
    kxdb::ShowDbMessage(kxdb::FormatDbError(kxdb::kServerListTableError, e));
}

// An entry is matched by MAC only when its type is 0 and its MAC is usable; a type 0 entry without
// one is left to the address match in AddFoundDevice.
bool KnownMac(const CInfoServer& s) {
    return s.m_byType == 0 && IsUsableMac(s.m_strMAC);
}

// The first byte of the address is the highest, so 10, 0, 0, 5 becomes 0x0A000005, in the same
// host order as a datagram's source. Each byte is widened to 32 unsigned bits first, because
// shifting 128 or more by 24 would overflow a signed int.
std::uint32_t RecordIp(const QByteArray& block) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(block.constData()) + WEBINFO_DATA::kIp;
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace

// The lists are a reference taken from the store, so the store must outlive this object.
CLanDiscovery::CLanDiscovery(CDeviceStore& store, Hooks hooks)
    : m_store(store), m_lists(store.Lists()), m_hooks(std::move(hooks)) {}

bool CLanDiscovery::Open(QObject* notify) {
    return m_socket.Open(notify);
}

std::int64_t CLanDiscovery::Now() const {
    return m_hooks.now ? m_hooks.now() : QDateTime::currentSecsSinceEpoch();
}

int CLanDiscovery::Send(const char* data, int length) {
    return m_hooks.send ? m_hooks.send(data, length) : m_socket.Send(data, length);
}

void CLanDiscovery::Message(const QString& text) const {
    if (m_hooks.message) {
        m_hooks.message(text);
    }
}

bool CLanDiscovery::StartSearch() {
    for (CInfoServer* s : m_lists.ServerList()) {
        if (s->m_byRight == 0 && s->m_byType == 0 && m_hooks.startInfo) {
            m_hooks.startInfo(s);
        }
    }
    const QByteArray request = DiscoveryCodec::Request();
    return Send(request.constData(), static_cast<int>(request.size())) ==
           static_cast<int>(request.size());
}

void CLanDiscovery::OnDiscoverySocket(std::uintptr_t wParam, std::intptr_t lParam) {
    // A notice posted before the socket was closed can still arrive afterwards, so the state and
    // the descriptor are compared before anything is read.
    if (!m_socket.IsOpened() || wParam != static_cast<std::uintptr_t>(m_socket.Socket()) ||
        platform::SelectError(lParam) != 0 || platform::SelectEvent(lParam) != platform::FD_READ) {
        return;
    }
    CBroadcastSocket::Datagram datagram;
    if (m_socket.Receive(&datagram)) {
        HandleDatagram(datagram);
    }
}

void CLanDiscovery::HandleDatagram(const CBroadcastSocket::Datagram& datagram) {
    const auto reply =
        DiscoveryCodec::Parse(reinterpret_cast<const std::uint8_t*>(datagram.bytes.constData()),
                              datagram.length, datagram.truncated, datagram.source);
    m_lastDrop = reply.drop;
    using Kind = DiscoveryCodec::Kind;
    switch (reply.kind) {
        case Kind::kDevice:
            AddFoundDevice(reply.device);
            return;
        case Kind::kWebInfo:
            AddFoundWebDevice(reply.record);
            return;
        case Kind::kTaken:
        case Kind::kRefused:
        case Kind::kFailed:
            break;
        case Kind::kDropped:
            return;
    }
    // An answer to the settings datagram: only the device it went to, and
    // only while it waits. Anything else would end setup mode or raise a
    // message for whoever sent it.
    if (!m_pending ||
        (datagram.source != m_pending->listed && datagram.source != m_pending->block)) {
        m_lastDrop = DiscoveryCodec::Drop::kSpoofed;
        return;
    }
    // Cleared before the hooks run: a second answer then finds nothing waiting, and a hook that
    // calls SendSettings again keeps its new wait.
    m_pending.reset();
    if (reply.kind == Kind::kTaken) {
        if (m_hooks.settingsTaken) {
            m_hooks.settingsTaken();
        }
    } else if (m_hooks.uiText) {
        Message(m_hooks.uiText(reply.kind == Kind::kRefused ? 197 : 195));
    }
}

// A missing database or row is passed over in silence; a database error is shown and not thrown
// on.
void CLanDiscovery::WriteRight0(CInfoServer* server) {
    if (CDaoDatabase* db = m_store.Database()) {
        CDaoServerListSet set(db);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                set.m_Right = 0;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(e);
        }
    }
}

// The order matters: the row is saved first, because its key becomes m_nIndex, which the channel
// rows and the notice need. Only then does the list take ownership. Each earlier exit returns null
// and the unique_ptr frees the half-built entry, so callers must test the result.
CInfoServer* CLanDiscovery::AddNewServer(const QString& name,
                                         const DiscoveryCodec::DeviceFields& fields,
                                         std::uint8_t ipType, std::uint8_t swr,
                                         const QString& model, const QString& memo,
                                         const QByteArray* webInfo) {
    CDaoDatabase* db = m_store.Database();
    if (db == nullptr || m_lists.GroupList().empty()) {
        return nullptr;
    }
    CGroupInfo* group = m_lists.GroupList().front();
    const std::int64_t now = Now();
    auto server = std::make_unique<CInfoServer>();
    server->m_nGroupIndex = group->m_nIndex;
    server->m_pGroup = group;
    server->m_strName = name;
    server->m_byType = 0;
    server->m_byIPType = ipType;
    server->m_strIP = DiscoveryCodec::AddressText(fields.ip);
    server->m_nPort = fields.port;
    server->m_strMAC = DiscoveryCodec::MacText(fields.mac);
    server->m_strModel = model;
    server->m_byRight = 0;
    server->m_strLoginID = m_hooks.loginId ? m_hooks.loginId() : QString();
    // The numeric model code from the reply picks the password, not the text in m_strModel.
    server->m_strLoginPW = m_hooks.loginPw ? m_hooks.loginPw(fields.model) : QString();
    server->m_bySWRUse = swr;
    server->m_strMemo = memo;
    server->m_tLastDateTime = now;
    CDaoServerListSet set(db);
    try {
        set.Open();
        set.AddNew();
        set.m_GroupIndex = server->m_nGroupIndex;
        set.m_Name = server->m_strName;
        set.m_Type = 0;
        set.m_IPType = server->m_byIPType;
        set.m_IP = server->m_strIP;
        set.m_Port = server->m_nPort;
        set.m_MAC = server->m_strMAC;
        set.m_Model = server->m_strModel;
        set.m_Right = 0;
        set.m_LoginID = server->m_strLoginID;
        set.m_LoginPW = server->m_strLoginPW;  // sealed by the recordset
        set.m_SWRUse = server->m_bySWRUse;
        set.m_Memo = server->m_strMemo;
        set.m_LastDateTime = now;
        set.Update();
        // The row's own key: several rows may share an address.
        server->m_nIndex = static_cast<int>(set.GetLastAddedIndex());
        set.Close();
    } catch (const CDaoException& e) {
        ShowError(e);
        return nullptr;
    }
    // Without a valid key, later updates by index could not find the row, so nothing is added to
    // the list.
    if (server->m_nIndex <= 0) {
        return nullptr;
    }
    server->m_bInfoRead = 1;
    if (webInfo != nullptr) {
        WEBINFO_DATA data;
        // Copies kSize bytes without looking at the length, so the caller must pass a full record;
        // AddFoundWebDevice checks its record's size first.
        std::memcpy(data.byData, webInfo->constData(), WEBINFO_DATA::kSize);
        server->SetWebInfoData(data);
    }
    server->SetMaxChannel();
    CInfoServer* added = m_lists.AddServer(std::move(server));
    // All kMaxPositions positions get a channel row at once, and entry and channel point at each
    // other. Names count from one: position 0 is "1 CH".
    for (int n = 0; n < CChannelInfo::kMaxPositions; ++n) {
        CChannelInfo* channel =
            m_store.AddChannelRow(added->m_nIndex, QStringLiteral("%1 CH").arg(n + 1), n);
        channel->m_pServer = added;
        added->m_pChannel[n] = channel;
    }
    if (m_hooks.addTreeItem) {
        m_hooks.addTreeItem(added);
    }
    if (m_hooks.notify) {
        m_hooks.notify(kKindServer, kAdded, added->m_nIndex);
    }
    if (m_hooks.groupChanged) {
        m_hooks.groupChanged(group);
    }
    return added;
}

// Tries three cases and stops at the first that fits: a listed MAC, a listed address without a
// usable MAC, a new entry. The MAC comes first because it stays with the device while addresses
// may move.
void CLanDiscovery::AddFoundDevice(const DiscoveryCodec::DeviceFields& device) {
    const QString mac = DiscoveryCodec::MacText(device.mac);
    const QString address = DiscoveryCodec::AddressText(device.ip);
    const std::int64_t now = Now();
    CDaoDatabase* db = m_store.Database();
    const auto& servers = m_lists.ServerList();
    // A listed device keeps its address, port and model.
    for (CInfoServer* s : servers) {
        if (!KnownMac(*s) || s->m_strMAC != mac) {
            continue;
        }
        // Only the time is written to the row. The object is refreshed below even when the row is
        // missing or the write fails.
        if (db != nullptr) {
            CDaoServerListSet set(db);
            try {
                set.SetFilter(QStringLiteral("[Index] = ?"), {s->m_nIndex});
                set.Open();
                if (!set.IsEOF()) {
                    set.Edit();
                    set.m_LastDateTime = now;
                    set.Update();
                }
                set.Close();
            } catch (const CDaoException& e) {
                ShowError(e);
            }
        }
        s->m_bInfoRead = 1;
        s->m_tLastDateTime = now;
        if (s->m_byRight == 0 && m_hooks.startInfo) {
            m_hooks.startInfo(s);
        }
        return;
    }
    // A device listed by its address alone is completed.
    const QString model = DiscoveryCodec::ModelText(device.model);
    for (CInfoServer* s : servers) {
        // An entry with a usable MAC is a different device, even at the same address, and must not
        // be overwritten here.
        if (s->m_byType != 0 || IsUsableMac(s->m_strMAC) || s->m_strIP != address) {
            continue;
        }
        // Tells the code below whether the row exists; without a row or a database the object
        // keeps its old values. The name stays as it was in both.
        bool found = false;
        if (db != nullptr) {
            CDaoServerListSet set(db);
            try {
                set.SetFilter(QStringLiteral("[Index] = ?"), {s->m_nIndex});
                set.Open();
                if (!set.IsEOF()) {
                    found = true;
                    set.Edit();
                    set.m_IPType = device.swr;
                    set.m_Port = device.port;
                    set.m_MAC = mac;
                    set.m_Model = model;
                    set.m_Right = 0;
                    set.m_SWRUse = device.swr;
                    set.m_LastDateTime = now;
                    set.Update();
                }
                set.Close();
            } catch (const CDaoException& e) {
                ShowError(e);
            }
        }
        if (found) {
            s->m_strModel = model;
            s->m_byIPType = device.swr;
            s->m_strMAC = mac;
            s->m_nPort = device.port;
            s->m_bySWRUse = device.swr;
            s->m_byRight = 0;
            s->m_tLastDateTime = now;
        }
        s->m_bInfoRead = 1;
        if (m_hooks.serverChanged) {
            m_hooks.serverChanged(s);
        }
        if (m_hooks.notify) {
            m_hooks.notify(kKindServer, kModified, s->m_nIndex);
        }
        if (m_hooks.groupChanged) {
            m_hooks.groupChanged(static_cast<CGroupInfo*>(s->m_pGroup));
        }
        return;
    }
    // A new device.
    CInfoServer* added = AddNewServer(DiscoveryCodec::NameFor(device.model, address, false), device,
                                      device.swr, device.swr, model, QString(), nullptr);
    if (added != nullptr && m_hooks.startInfo) {
        m_hooks.startInfo(added);
    }
    // Whatever answered at this address before is not the same device any
    // more: its right must be learned again.
    const std::vector<CInfoServer*> sameAddress = [&] {
        std::vector<CInfoServer*> out;
        for (CInfoServer* s : m_lists.ServerList()) {
            if (s->m_byType == 0 && s->m_strIP == address) {
                out.push_back(s);
            }
        }
        return out;
    }();
    // Walks a separate vector, so a hook that adds to the server list cannot invalidate the loop.
    // This runs even when no new entry could be made.
    for (CInfoServer* s : sameAddress) {
        s->m_byRight = 0;
        if (m_hooks.serverChanged) {
            m_hooks.serverChanged(s);
        }
        if (m_hooks.notify) {
            m_hooks.notify(kKindServer, kModified, s->m_nIndex);
        }
        WriteRight0(s);
    }
}

// Handles a reply that carries a whole record. Unlike AddFoundDevice, it lets a listed device
// move: a known MAC that reports another address gets a new name, address, port and model.
void CLanDiscovery::AddFoundWebDevice(const QByteArray& record) {
    if (record.size() != static_cast<int>(DiscoveryCodec::kRecordSize)) {
        return;
    }
    const auto fields =
        DiscoveryCodec::WebInfoFields(reinterpret_cast<const std::uint8_t*>(record.constData()));
    const QString mac = DiscoveryCodec::MacText(fields.mac);
    const QString address = DiscoveryCodec::AddressText(fields.ip);
    const QString model = DiscoveryCodec::ModelText(fields.model);
    const std::int64_t now = Now();
    CDaoDatabase* db = m_store.Database();
    for (CInfoServer* s : m_lists.ServerList()) {
        if (!KnownMac(*s) || s->m_strMAC != mac) {
            continue;
        }
        bool changed = false;
        const QString name = DiscoveryCodec::NameFor(fields.model, address, true);
        if (db != nullptr) {
            CDaoServerListSet set(db);
            try {
                set.SetFilter(QStringLiteral("[Index] = ?"), {s->m_nIndex});
                set.Open();
                if (!set.IsEOF()) {
                    set.Edit();
                    // The stored address decides: if the row ends in .5 and the device now reports
                    // .9, the row is rewritten, name included; with the same address only the time
                    // changes. The flag carries the decision to the object below.
                    if (set.m_IP != address) {
                        set.m_Name = name;
                        set.m_IPType = fields.swr;
                        set.m_IP = address;
                        set.m_Port = fields.port;
                        set.m_Model = model;
                        changed = true;
                    }
                    set.m_LastDateTime = now;
                    set.Update();
                }
                set.Close();
            } catch (const CDaoException& e) {
                ShowError(e);
            }
        }
        s->m_tLastDateTime = now;
        s->m_byWebState = 2;
        s->m_byCaps = 0x80;
        s->m_bInfoRead = 1;
        // The object takes the fresh record in either case, while its name, address and port
        // follow only when the row's address differed.
        WEBINFO_DATA data;
        std::memcpy(data.byData, record.constData(), WEBINFO_DATA::kSize);
        s->SetWebInfoData(data);
        if (changed) {
            s->m_strName = name;
            s->m_strModel = model;
            s->m_byIPType = fields.swr;
            s->m_strIP = address;
            s->m_nPort = fields.port;
            s->m_bySWRUse = fields.swr;
            if (m_hooks.serverChanged) {
                m_hooks.serverChanged(s);
            }
            if (m_hooks.notify) {
                m_hooks.notify(kKindServer, kModified, s->m_nIndex);
            }
        }
        if (s->m_byRight == 0 && m_hooks.startInfo) {
            m_hooks.startInfo(s);
        }
        return;
    }
    // The loop above skips entries whose type is not 0, so the table is asked once more for this
    // address and MAC. A failed query also ends the call, since a second entry might otherwise be
    // made for a listed device.
    if (db != nullptr) {
        CDaoServerListSet set(db);
        try {
            set.SetFilter(QStringLiteral("[IP] = ? AND [MAC] = ?"), {address, mac});
            set.Open();
            const bool listed = !set.IsEOF();
            set.Close();
            if (listed) {
                return;
            }
        } catch (const CDaoException& e) {
            ShowError(e);
            return;
        }
    }
    CInfoServer* added = AddNewServer(DiscoveryCodec::NameFor(fields.model, address, true), fields,
                                      fields.swr, fields.swr, model, QString(), &record);
    if (added != nullptr && m_hooks.startInfo) {
        m_hooks.startInfo(added);
    }
}

// The limit counts characters kept, not characters read: with limit 2, the text A, carriage
// return, line feed, B gives AB. Tabs go as well. Both halves of a surrogate pair are dropped, so
// a character outside the basic plane vanishes whole and the cut cannot split one.
QString CLanDiscovery::CleanGatewayText(const QString& text, int limit) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), limit));
    for (const QChar c : text) {
        if (out.size() >= limit) {
            break;
        }
        const auto cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format ||
            cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph || c.isSurrogate()) {
            continue;
        }
        out += c;
    }
    return out;
}

// Accepts a gateway only if its cleaned product text begins with the known name and its MAC and
// address are well formed. If an entry of whatever type already has the MAC, the call ends with
// nothing updated, unlike the socket replies.
void CLanDiscovery::OnDiscoveryResult(const GatewayResult& result) {
    static const QString kGatewayProduct = QStringLiteral("MXL-2710");
    const QString product = CleanGatewayText(result.product, kProductLimit);
    if (!product.startsWith(kGatewayProduct)) {
        return;
    }
    // Upper case first: the form below knows only capitals, and the comparison with the list is
    // case-sensitive.
    const QString mac = result.mac.toUpper();
    static const QRegularExpression kMacForm(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    std::uint32_t ip = 0;
    const QByteArray address = result.address.toLatin1();
    if (mac.size() < 17 || !kMacForm.match(mac).hasMatch() || mac == kUnknownMac ||
        result.address.isEmpty() || !platform::ParseIpv4(address.constData(), &ip)) {
        return;
    }
    for (const CInfoServer* s : m_lists.ServerList()) {
        if (s->m_strMAC == mac) {
            return;
        }
    }
    DiscoveryCodec::DeviceFields fields;
    // Each pair starts three characters after the one before: in 0A:1B:..., i = 1 reads mid(3, 2),
    // which is 1B, stored as 27. The form check above guarantees hexadecimal digits at these
    // places.
    for (int i = 0; i < 6; ++i) {
        fields.mac[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(mac.mid(i * 3, 2).toUInt(nullptr, 16));
    }
    fields.ip = ip;
    fields.port = static_cast<std::uint16_t>(result.port);
    // The gateway's password is the one of the cameras and video servers
    // (model codes below the DVRs').
    fields.model = 0;
    const QString addressText = DiscoveryCodec::AddressText(ip);
    const QString name =
        QStringLiteral("%1 - %2").arg(product, DiscoveryCodec::LastAddressPart(addressText));
    // The plain product name has its own model code; a longer text that begins with it is stored
    // as the model itself.
    const QString model = product == kGatewayProduct ? QStringLiteral("9001") : product;
    // At most 96 + 2 + 96 = 194 characters, so the memo stays within its 200.
    const QString memo = QStringLiteral("%1\r\n%2")
                             .arg(CleanGatewayText(result.info1, kInfoLimit),
                                  CleanGatewayText(result.info2, kInfoLimit));
    // No information connection here: the monitor control makes a
    // gateway's when it is shown.
    AddNewServer(name, fields, 0, 0, model, memo, nullptr);
}

void CLanDiscovery::OnDiscoveryFailed(int code) {
    switch (code) {
        case 1:
            Message(QStringLiteral("TCP Discovery Failed \r\n FAIL_NOT_EXIST_SERVER"));
            break;
        case 2:
            Message(QStringLiteral("TCP Discovery Failed \r\n FAIL_NOT_MATCH_SERVER_TYPE"));
            break;
        default:
            Message(QString());
            break;
    }
}

void CLanDiscovery::OnMonitorState(long state, CInfoServer* server) {
    if (state != 1 || server == nullptr) {
        return;
    }
    const std::int64_t now = Now();
    if (CDaoDatabase* db = m_store.Database()) {
        CDaoServerListSet set(db);
        try {
            set.SetFilter(QStringLiteral("[Index] = ?"), {server->m_nIndex});
            set.Open();
            if (!set.IsEOF()) {
                set.Edit();
                // The row's right decides, not the object's: a stored 0 becomes 3 in both, and
                // another value is kept.
                if (set.m_Right == 0) {
                    server->m_byRight = 3;
                    set.m_Right = 3;
                }
                set.m_LastDateTime = now;
                set.Update();
            }
            set.Close();
        } catch (const CDaoException& e) {
            ShowError(e);
        }
    }
    // From here on nothing depends on the database: the hooks run even when the row was missing or
    // the write failed.
    server->m_tLastDateTime = now;
    if (m_hooks.serverChanged) {
        m_hooks.serverChanged(server);
    }
    if (m_hooks.monitorLoggedIn) {
        m_hooks.monitorLoggedIn(server);
    }
    if (m_hooks.notify) {
        m_hooks.notify(kKindServer, kModified, server->m_nIndex);
    }
}

// Sends only a block of the exact record size that carries the marker and the settings code;
// anything else returns false before a byte goes out. On failure m_pending is left as it was, so
// an earlier wait goes on.
bool CLanDiscovery::SendSettings(const QByteArray& block, const CInfoServer* server) {
    if (block.size() != static_cast<int>(DiscoveryCodec::kRecordSize) || server == nullptr ||
        !DiscoveryCodec::HasMarker(reinterpret_cast<const std::uint8_t*>(block.constData()),
                                   static_cast<std::size_t>(block.size())) ||
        static_cast<std::uint8_t>(block[static_cast<int>(DiscoveryCodec::kCodeOffset)]) !=
            DiscoveryCodec::kSettings) {
        return false;
    }
    Pending pending;
    const QByteArray listed = server->m_strIP.toLatin1();
    platform::ParseIpv4(listed.constData(), &pending.listed);
    pending.block = RecordIp(block);
    // A copy of our own that nobody shares, so the wipe reaches every byte
    // that held the administrator's account.
    QByteArray out(block.constData(), block.size());
    const int sent = Send(out.constData(), static_cast<int>(out.size()));
    // Wiped before the result is tested, so that a failed send is covered too. OPENSSL_cleanse is
    // needed because a plain memset on a buffer about to be freed may be optimised away. The
    // caller's block is not touched.
    OPENSSL_cleanse(out.data() + WEBINFO_DATA::kAdminId, 17);
    OPENSSL_cleanse(out.data() + WEBINFO_DATA::kAdminPassword, 17);
    if (sent != static_cast<int>(out.size())) {
        return false;
    }
    // Set only after a full send; a new wait replaces an older one, so one device at a time is
    // waited for.
    m_pending = pending;
    return true;
}
