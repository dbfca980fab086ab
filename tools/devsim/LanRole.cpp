/*
 * Answers UDP discovery for the configured devices and gateways, and takes settings for the
 * devices. Queries arrive on one shared socket per protocol, but replies leave through a socket
 * bound to the played device's or gateway's own address. m_web and m_deviceFds follow the order of
 * the configured devices, and m_gatewayFds that of the gateways, so one index serves for both.
 * Load fills m_web, Start opens the sockets, and the event loop then calls the two receive
 * methods; accepted settings replace an entry of m_web and show up in the next find.
 */
#include "tools/devsim/LanRole.h"

#include "tools/devsim/EventLoop.h"
#include "tools/devsim/Trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

namespace devsim {

namespace {

// Exactly eight bytes without a closing NUL, so it must be copied and compared by length.
constexpr char kMarker[8] = {'Q', 'O', 'F', 'I', 'N', 'D', '0', '1'};
// The size of a web record, of the file it may come from and of a settings packet.
constexpr std::size_t kRecord = 224;

// Low byte first: port 8080 is 0x1F90 and is stored as 90 1F. The caller makes sure that at + 1
// lies inside b.
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void PutIp(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t ip) {
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(ip >> (24 - 8 * i));
    }
}

// A NUL-padded text field of at most 17 bytes, as the manager fills it.
std::string Field(const std::uint8_t* p) {
    std::size_t n = 0;
    // The limit is tested before the byte is read, so a field without a NUL yields 17 bytes and
    // the next field is not touched.
    while (n < 17 && p[n] != 0) {
        ++n;
    }
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Takes the address in host order; port 0 lets the system choose one. Returns -1 with a message on
// failure, otherwise a descriptor that the caller must close.
int UdpSocket(std::uint32_t ip, std::uint16_t port, std::string* error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("lan: socket: ") + std::strerror(errno);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    // The message is built before the close, which could change errno.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        *error = "lan: bind " + LanIpText(ip) + ":" + std::to_string(port) + ": " +
                 std::strerror(errno) + (errno == EADDRINUSE ? " (in use)" : "");
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

LanRole::LanRole(LanOptions options) : m_options(std::move(options)) {}

LanRole::~LanRole() {
    for (int fd : m_gatewayFds) {
        ::close(fd);
    }
    if (m_gatewayListenFd >= 0) {
        ::close(m_gatewayListenFd);
    }
    // Start can fail halfway, so each list holds just the sockets that were opened by then.
    for (int fd : m_deviceFds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

bool LanRole::Load(std::string* error) {
    // Keeps a second Load from adding entries behind the old ones, which would break the match
    // with the device indexes.
    m_web.clear();
    for (const LanDevice& d : m_options.devices) {
        std::vector<std::uint8_t> base(kRecord, 0);
        if (!d.webFile.empty()) {
            std::ifstream in(d.webFile, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            // A file that did not open has failed without reaching its end, and this test tells it
            // apart from one that was read through.
            if (!in.good() && !in.eof()) {
                *error = "lan: cannot read " + d.webFile;
                return false;
            }
            // WebRecord writes at fixed places, so a file of another length is refused rather than
            // padded.
            if (bytes.size() != kRecord) {
                *error = "lan: " + d.webFile + " must hold 224 bytes";
                return false;
            }
            base = std::move(bytes);
        }
        // A device without a file gets 224 zero bytes, so that later devices keep their index.
        m_web.push_back(std::move(base));
    }
    return true;
}

std::vector<std::uint8_t> LanRole::DeviceRecord(const LanDevice& d) {
    // Marker at 0, type at 8, model at 10, MAC at 12, IP at 18, port at 22 and swr at 24. Bytes 9
    // and 25 stay zero.
    std::vector<std::uint8_t> b(26, 0);
    std::memcpy(b.data(), kMarker, 8);
    b[8] = 0x11;
    PutU16(b, 10, d.model);
    std::memcpy(b.data() + 12, d.mac.data(), 6);
    PutIp(b, 18, d.ip);
    PutU16(b, 22, d.port);
    b[24] = d.swr;
    return b;
}

std::vector<std::uint8_t> LanRole::WebRecord(const LanDevice& d,
                                             const std::vector<std::uint8_t>& base) {
    // The base supplies the settings, and the fixed fields are written over a copy, so the stored
    // record does not change.
    std::vector<std::uint8_t> b = base;
    b.resize(kRecord, 0);
    std::memcpy(b.data(), kMarker, 8);
    b[8] = 0x21;
    // A reply never carries an administrator account.
    std::memset(b.data() + 10, 0, 34);
    // These fields come from d even when the base holds other values. A settings packet therefore
    // cannot change the model, MAC, address, port or swr that the next find reports.
    PutU16(b, 61, d.model);
    std::memcpy(b.data() + 63, d.mac.data(), 6);
    PutIp(b, 69, d.ip);
    PutU16(b, 85, d.port);
    b[93] = d.swr;
    return b;
}

std::vector<std::uint8_t> LanRole::GatewayReply(const LanGateway& g) {
    // The zero fill ends the texts: the product takes at most bytes 10 to 40 and leaves 41 as NUL,
    // and the MAC takes 42 to 58 and leaves 59.
    std::vector<std::uint8_t> b(194, 0);
    std::memcpy(b.data(), "QOGATE01", 8);
    b[8] = 0x81;
    std::memcpy(b.data() + 10, g.product.data(), std::min<std::size_t>(g.product.size(), 31));
    std::memcpy(b.data() + 42, g.mac.data(), std::min<std::size_t>(g.mac.size(), 17));
    PutIp(b, 60, g.ip);
    PutU16(b, 64, g.port);
    const std::string info1 = "gateway " + g.product;
    const std::string info2 = "devsim";
    std::memcpy(b.data() + 66, info1.data(), std::min<std::size_t>(info1.size(), 63));
    std::memcpy(b.data() + 130, info2.data(), info2.size());
    return b;
}

bool LanRole::Start(EventLoop& loop, Trace& trace, std::string* error) {
    // Loads on demand when the caller has not done so. Without devices both sizes are zero and
    // nothing needs loading.
    if (m_web.size() != m_options.devices.size() && !Load(error)) {
        return false;
    }
    m_trace = &trace;
    if (!m_options.gateways.empty()) {
        // Bound to all local addresses, so queries sent as a broadcast arrive as well as direct
        // ones.
        m_gatewayListenFd = UdpSocket(INADDR_ANY, kGatewayPort, error);
        if (m_gatewayListenFd < 0) {
            return false;
        }
        for (const LanGateway& g : m_options.gateways) {
            // One socket per gateway makes the reply's source address the gateway's own; a single
            // socket would make them all look like one host.
            const int fd = UdpSocket(g.ip, 0, error);
            if (fd < 0) {
                return false;
            }
            m_gatewayFds.push_back(fd);
        }
        // Watched after the sending sockets exist, because OnGatewayQuery uses m_gatewayFds[i] for
        // each gateway.
        loop.Watch(m_gatewayListenFd, POLLIN, [this](short) { OnGatewayQuery(); });
    }
    // With gateways alone the device port is left free for other programs.
    if (m_options.devices.empty()) {
        return true;
    }
    m_listenFd = UdpSocket(INADDR_ANY, kDevicePort, error);
    if (m_listenFd < 0) {
        return false;
    }
    for (const LanDevice& d : m_options.devices) {
        const int fd = UdpSocket(d.ip, 0, error);
        if (fd < 0) {
            // Sockets opened so far stay in the members until the destructor closes them.
            return false;
        }
        m_deviceFds.push_back(fd);
    }
    loop.Watch(m_listenFd, POLLIN, [this](short) { OnDatagram(); });
    return true;
}

void LanRole::Describe(std::ostream& out) const {
    out << "devsim: lan on udp " << kDevicePort << " for " << m_options.devices.size()
        << " device(s) and udp " << kGatewayPort << " for " << m_options.gateways.size()
        << " gateway(s), subnet " << LanIpText(m_options.subnet) << "/" << m_options.prefix << '\n';
}

// device is an index into m_deviceFds and selects the source address of the reply. toIp and toPort
// are in host order. The result of sendto is not looked at, so a reply that cannot be sent is
// simply lost.
void LanRole::Answer(std::size_t device, std::vector<std::uint8_t> bytes, std::uint32_t toIp,
                     std::uint16_t toPort) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(toIp);
    to.sin_port = htons(toPort);
    ::sendto(m_deviceFds[device], bytes.data(), bytes.size(), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void LanRole::OnGatewayQuery() {
    std::uint8_t buf[512];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_gatewayListenFd, buf, sizeof buf, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        // The socket does not block, so an empty queue ends the loop here.
        if (n < 0) {
            return;
        }
        const std::uint32_t src = ntohl(from.sin_addr.s_addr);
        // A query is exactly 10 bytes, with the type at byte 8. Other senders and other packets
        // get no answer and no trace line.
        if (!m_options.InSubnet(src) || n != 10 || std::memcmp(buf, "QOGATE01", 8) != 0 ||
            buf[8] != 0x01) {
            continue;
        }
        m_trace->Line("lan GATEWAY from=" + LanIpText(src));
        for (std::size_t i = 0; i < m_options.gateways.size(); ++i) {
            // A copy, so that the fault below changes this reply and not the configured gateway.
            LanGateway g = m_options.gateways[i];
            if (m_options.faults.count("spoof") != 0) {
                // Moves the last byte by 100 and wraps within it: .10 becomes .110, and .200
                // becomes 300 & 0xFF = .44. The result always differs from the real address.
                g.ip = (g.ip & 0xFFFFFF00u) | ((g.ip + 100) & 0xFFu);
            }
            const std::vector<std::uint8_t> reply = GatewayReply(g);
            ::sendto(m_gatewayFds[i], reply.data(), reply.size(), 0,
                     reinterpret_cast<const sockaddr*>(&from), sizeof from);
        }
    }
}

void LanRole::OnDatagram() {
    std::uint8_t buf[512];
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_listenFd, buf, sizeof buf, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) {
            return;
        }
        const std::uint32_t src = ntohl(from.sin_addr.s_addr);
        const std::uint16_t srcPort = ntohs(from.sin_port);
        // At least 9 bytes must have come in before the type is read; buf is reused, so a shorter
        // packet would leave an earlier one's bytes there.
        if (!m_options.InSubnet(src) || n < 9 || std::memcmp(buf, kMarker, 8) != 0) {
            continue;
        }
        const auto& faults = m_options.faults;
        if (buf[8] == 0x01 && n == 10) {
            m_trace->Line("lan FIND from=" + LanIpText(src));
            for (std::size_t i = 0; i < m_options.devices.size(); ++i) {
                // Faults that change the identity are applied to this copy first, so the device
                // record and the web record both carry them.
                LanDevice d = m_options.devices[i];
                if (faults.count("zero-mac") != 0) {
                    d.mac = {};
                }
                if (faults.count("spoof") != 0) {
                    // Names an address it does not send from.
                    d.ip = (d.ip & 0xFFFFFF00u) | ((d.ip + 100) & 0xFFu);
                }
                std::vector<std::uint8_t> rec = DeviceRecord(d);
                if (faults.count("short") != 0) {
                    // One byte less than the 26 of a whole record.
                    rec.resize(25);
                }
                if (faults.count("long") != 0) {
                    // When short and long are both set, this runs second and wins, giving 225
                    // bytes with zeros at the end.
                    rec.resize(225, 0);
                }
                if (faults.count("marker") != 0) {
                    // Changes the marker's last character from '1' to '2'. Byte 7 exists at all
                    // the lengths used above.
                    rec[7] = '2';
                }
                Answer(i, rec, src, srcPort);
                // Models from 0x8000 up send no web record: 0x7FFF answers with both records,
                // 0x8000 with the first alone.
                if (d.model < 0x8000) {
                    std::vector<std::uint8_t> web = WebRecord(d, m_web[i]);
                    if (faults.count("short") != 0) {
                        web.resize(223);
                    }
                    if (faults.count("long") != 0) {
                        web.resize(225, 0);
                    }
                    if (faults.count("marker") != 0) {
                        web[7] = '2';
                    }
                    Answer(i, web, src, srcPort);
                }
                if (faults.count("ack") != 0) {
                    // Taken, though nothing was sent: the manager must not care.
                    std::vector<std::uint8_t> ack(10, 0);
                    std::memcpy(ack.data(), kMarker, 8);
                    ack[8] = 0x22;
                    Answer(i, ack, src, srcPort);
                }
            }
            continue;
        }
        // A packet that did not fit in buf is cut to 512 bytes, so it cannot pass for a settings
        // packet of 224.
        if (buf[8] == 0x02 && n == static_cast<ssize_t>(kRecord)) {
            std::array<std::uint8_t, 6> mac{};
            // The MAC stands at 63, the same place where WebRecord puts it, and selects the
            // device. If none matches, nothing is sent back.
            std::memcpy(mac.data(), buf + 63, 6);
            for (std::size_t i = 0; i < m_options.devices.size(); ++i) {
                // The search does not stop at a match, so devices configured with the same MAC
                // each take the settings and answer.
                if (m_options.devices[i].mac != mac) {
                    continue;
                }
                // Without a configured administrator all settings are taken. Otherwise the ID at
                // 10 and the password at 27 must both match exactly; the options allow 16 bytes
                // for each, so they fit the 17-byte fields.
                const bool ok = !m_options.hasAdmin || (Field(buf + 10) == m_options.adminId &&
                                                        Field(buf + 27) == m_options.adminPassword);
                m_trace->Line("lan SETTINGS mac=" + LanMacText(mac) + (ok ? " ok" : " refused"));
                if (ok) {
                    // Keeps the settings (without the account) for the next find.
                    std::vector<std::uint8_t> kept(buf, buf + kRecord);
                    std::memset(kept.data() + 10, 0, 34);
                    // Held in memory, so the settings last until another packet or a new Load
                    // replaces them; the web file is not written.
                    m_web[i] = std::move(kept);
                }
                std::vector<std::uint8_t> ack(10, 0);
                std::memcpy(ack.data(), kMarker, 8);
                // Refused settings are answered too, with another type byte, so the sender can
                // tell a refusal from a lost packet.
                ack[8] = ok ? 0x22 : 0x24;
                Answer(i, ack, src, srcPort);
            }
            // buf lives on through the loop, so the account is cleared from it as well, even when
            // no device matched. The 34 bytes cover both 17-byte fields, 10 to 43.
            std::memset(buf + 10, 0, 34);
        }
    }
}

}  // namespace devsim
