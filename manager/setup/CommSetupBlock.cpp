/*
 * Holds the Communication page's block and decides which of its fields count when it goes back to
 * the device. The table maps the fields to byte offsets, and the model built on it does the
 * reading, writing and range checks. Load takes a block, the setters change the model, and Check
 * and Encode both consult Unwritten, so the two agree on which fields the link type and the mail
 * switch rule out. The serial methods put one set of controls over two groups of fields, for RS232
 * and for the RS422 ports.
 */
#include "manager/setup/CommSetupBlock.h"

namespace {

using K = SetupFieldKind;

// The offsets are those of the device's block and must not shift. Text fields reserve one byte
// more than their limit: the xDSL ID has 31 bytes for 30, from 1 to 31, and the password follows
// at 32. The last field ends at 320 + 14 = 334.
constexpr SetupField kTable[] = {
    {.name = "TYPE", .offset = 0, .hi = 1, .control = 1129},
    {.name = "xDSL ID", .offset = 1, .kind = K::Text, .size = 31, .limit = 30, .control = 1215},
    {.name = "xDSL PASSWORD",
     .offset = 32,
     .kind = K::Text,
     .size = 31,
     .limit = 30,
     .control = 1216},
    {.name = "DHCP", .offset = 63, .hi = 1, .control = 1131},
    {.name = "PORT", .offset = 64, .kind = K::Int32, .lo = 1, .hi = 65535, .control = 1132},
    {.name = "SWR", .offset = 68, .hi = 1, .control = 1071},
    {.name = "IP ADDRESS",
     .offset = 69,
     .count = 4,
     .stride = 4,
     .kind = K::Int32,
     .control = 1064,
     .each = "octet"},
    {.name = "SUBNET MASK",
     .offset = 85,
     .count = 4,
     .stride = 4,
     .kind = K::Int32,
     .control = 1065,
     .each = "octet"},
    {.name = "GATEWAY",
     .offset = 101,
     .count = 4,
     .stride = 4,
     .kind = K::Int32,
     .control = 1068,
     .each = "octet"},
    {.name = "DNS",
     .offset = 117,
     .count = 4,
     .stride = 4,
     .kind = K::Int32,
     .control = 1069,
     .each = "octet"},
    {.name = "BAUD RATE", .offset = 133, .hi = 6, .control = 1145},
    {.name = "DATA BIT", .offset = 134, .hi = 1, .control = 1144},
    {.name = "PARITY BIT", .offset = 135, .hi = 2, .control = 1142},
    {.name = "STOP BIT", .offset = 136, .hi = 1, .control = 1141},
    {.name = "SYSTEM ID", .offset = 137, .hi = 255, .control = 1140},
    {.name = "PORT TYPE", .offset = 138, .control = 1146, .writable = false},
    {.name = "BAUD RATE", .offset = 139, .count = 2, .hi = 6, .control = 1145, .each = "port"},
    {.name = "DATA BIT", .offset = 142, .count = 2, .hi = 1, .control = 1144, .each = "port"},
    {.name = "PARITY BIT", .offset = 145, .count = 2, .hi = 2, .control = 1142, .each = "port"},
    {.name = "STOP BIT", .offset = 148, .count = 2, .hi = 1, .control = 1141, .each = "port"},
    {.name = "E-MAIL CHECK", .offset = 231, .hi = 1, .control = 1150},
    {.name = "to", .offset = 232, .kind = K::Text, .size = 31, .limit = 30, .control = 1066},
    {.name = "AUTHENTICATION", .offset = 284, .hi = 1, .control = 1152},
    {.name = "SMTP SERVER",
     .offset = 285,
     .kind = K::Text,
     .size = 21,
     .limit = 20,
     .control = 1063},
    {.name = "SMTP ID", .offset = 306, .kind = K::Text, .size = 14, .limit = 13, .control = 1067},
    {.name = "SMTP PW", .offset = 320, .kind = K::Text, .size = 14, .limit = 13, .control = 1070},
};

constexpr int kAddressFirst = 69;
// Covers bytes 69 to 132; the RS232 baud rate follows directly at 133.
constexpr int kAddressBytes = 64;  // four addresses of four 32-bit octets

}  // namespace

std::span<const SetupField> CommSetupBlock::Table() {
    return kTable;
}

CommSetupBlock::CommSetupBlock() : m_model(kTable) {}

// A block of the wrong size is refused before the model is touched. A good one also resets the
// view to RS232 and preselects the port by the device's port type.
bool CommSetupBlock::Load(const QByteArray& block) {
    if (block.size() != kSize) {
        return false;
    }
    m_model.Load(block);
    m_serial = kRs232;
    m_port = m_model.Value(kPortType) == 1 ? 1 : 0;
    return true;
}

void CommSetupBlock::Clear() {
    m_model.Clear();
    m_serial = kRs232;
    m_port = 0;
}

// Link type 1 rules out DHCP and the four addresses, any other type the xDSL login. With the mail
// check off, its five fields drop out too. Since Check gets the same list, a field that is not in
// use cannot hold up the save.
std::vector<int> CommSetupBlock::Unwritten() const {
    std::vector<int> skip;
    if (m_model.Value(kLinkType) == 1) {
        skip.insert(skip.end(), {kDhcp, kIp, kMask, kGateway, kDns});
    } else {
        skip.insert(skip.end(), {kDslId, kDslPassword});
    }
    if (m_model.Value(kMail) != 1) {
        skip.insert(skip.end(), {kMailTo, kAuthentication, kSmtpServer, kSmtpId, kSmtpPassword});
    }
    return skip;
}

QByteArray CommSetupBlock::Encode() const {
    QByteArray out = m_model.Encode(Unwritten());
    // With DHCP the device takes its addresses from the network: whatever the
    // block held for them goes back as zeros, touched or not.
    if (m_model.Value(kLinkType) != 1 && m_model.Value(kDhcp) == 1 &&
        out.size() >= kAddressFirst + kAddressBytes) {
        out.replace(kAddressFirst, kAddressBytes, QByteArray(kAddressBytes, '\0'));
    }
    return out;
}

std::optional<SetupFieldError> CommSetupBlock::Check() const {
    return m_model.Check(Unwritten());
}

// Changes the flag alone. The addresses stay in the model until Encode zeroes them in its output,
// so switching DHCP off again brings them back.
void CommSetupBlock::SetDhcp(int on) {
    m_model.SetValue(kDhcp, on);
}

void CommSetupBlock::SetSerialView(int serial) {
    m_serial = serial == kRs422 ? kRs422 : kRs232;
}

void CommSetupBlock::SetSerialPort(int port) {
    m_port = port == 1 ? 1 : 0;
}

// Callers name the RS232 field in either view, and the RS422 view swaps in its per-port
// counterpart. The default case takes the stop bit and anything else, so only the four serial
// fields may be passed.
int CommSetupBlock::SerialField(int rs232Field) const {
    if (m_serial == kRs232) {
        return rs232Field;
    }
    switch (rs232Field) {
        case kBaud:
            return kPortBaud;
        case kDataBit:
            return kPortDataBit;
        case kParity:
            return kPortParity;
        default:
            return kPortStopBit;
    }
}

int CommSetupBlock::SerialValue(int rs232Field) const {
    // RS232 has a single value per setting, at index 0, whatever port is selected. In the RS422
    // view with port 1, the baud rate comes from the second entry of the field at offset 139.
    const int index = m_serial == kRs232 ? 0 : m_port;
    return static_cast<int>(m_model.Value(SerialField(rs232Field), index));
}

void CommSetupBlock::SetSerialValue(int rs232Field, int value) {
    const int index = m_serial == kRs232 ? 0 : m_port;
    m_model.SetValue(SerialField(rs232Field), value, index);
}
