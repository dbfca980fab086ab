// The communication block of a DVR (setup page 4, 334 bytes): the network
// link (Ethernet with fixed or DHCP addresses, or xDSL with its account),
// port and relay flag, the serial ports, and the e-mail notice with its SMTP
// account. Numbers at 64-132 are 32-bit little-endian at odd offsets.
#pragma once

#include "manager/setup/SetupBlockModel.h"

#include <QByteArray>

#include <optional>
#include <span>
#include <vector>

class CommSetupBlock {
public:
    static constexpr int kSize = 334;

    enum Field {
        kLinkType,
        kDslId,
        kDslPassword,
        kDhcp,
        kPort,
        kSwr,
        kIp,  // four octets, each a 32-bit integer
        kMask,
        kGateway,
        kDns,
        kBaud,  // RS 232
        kDataBit,
        kParity,
        kStopBit,
        kSystemId,
        kPortType,  // RS 422/485 port shown first; never written
        kPortBaud,  // RS 422/485, port A and B
        kPortDataBit,
        kPortParity,
        kPortStopBit,
        kMail,
        kMailTo,
        kAuthentication,
        kSmtpServer,
        kSmtpId,
        kSmtpPassword,
    };
    enum Serial { kRs232 = 0, kRs422 = 1 };
    static std::span<const SetupField> Table();

    CommSetupBlock();

    bool Load(const QByteArray& block);  // false: not 334 bytes
    void Clear();
    bool IsLoaded() const { return m_model.IsLoaded(); }
    // Changed values, written as the link type and the e-mail switch say:
    // xDSL writes its account and leaves DHCP and addresses as they are,
    // Ethernet the reverse; e-mail OFF leaves the e-mail fields alone. With
    // Ethernet and DHCP ON the four addresses go back as zeros.
    QByteArray Encode() const;
    std::optional<SetupFieldError> Check() const;

    void SetDhcp(int on);

    // The serial settings the page shows: RS 232, or one RS 422/485 port.
    void SetSerialView(int serial);
    void SetSerialPort(int port);
    int SerialView() const { return m_serial; }
    int SerialPort() const { return m_port; }
    int SerialValue(int rs232Field) const;  // kBaud, kDataBit, kParity or kStopBit
    void SetSerialValue(int rs232Field, int value);

    SetupBlockModel& Model() { return m_model; }
    const SetupBlockModel& Model() const { return m_model; }

private:
    std::vector<int> Unwritten() const;
    int SerialField(int rs232Field) const;

    SetupBlockModel m_model;
    int m_serial = kRs232;
    int m_port = 0;
};
