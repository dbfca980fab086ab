// WEBINFO_DATA, the 224-byte settings block of a network camera or video
// server (setup page 9, or a LAN discovery reply): network setup, video
// mode and resolution, per-channel title, frame rate and bitrate, video and
// audio switches, and the administrator's ID and password that the device
// checks before it takes a changed block.
#pragma once

#include "manager/setup/SetupBlockModel.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

class WebInfoBlock {
public:
    static constexpr int kSize = 224;
    static constexpr int kNoBitrate = 255;  // the item "―"
    static constexpr int kSaveCode = 2;

    enum Field {
        kCode,
        kAdminId,
        kAdminPassword,
        kModel,
        kIp,  // four octets each
        kMask,
        kGateway,
        kDns,
        kControlPort,
        kHttpPort,
        kFtpPort,
        kNetType,
        kDhcp,
        kSwr,
        kDslId,
        kDslPassword,
        kMode,
        kResolution,
        kVideo,  // channels 1-4
        kTitle,
        kFrameRate,
        kBitrate,
        kAudioOut,
        kAudioIn,
    };
    static std::span<const SetupField> Table();

    WebInfoBlock();

    bool Load(const QByteArray& block, unsigned model);  // false: not 224 bytes
    void Clear();
    bool IsLoaded() const { return m_model.IsLoaded(); }
    // The values as changed; an untouched block comes back as it came, but
    // for the xDSL account on Ethernet and the addresses under DHCP (zeros).
    QByteArray Encode() const;
    // What the page's save step sends: Encode with byte 8 := 2 and the typed
    // administrator ID and password in their cleared fields.
    QByteArray SaveBlock() const;
    std::optional<SetupFieldError> Check() const;

    int Channels() const { return m_channels; }
    void SetNetType(int type);
    void SetDhcp(int on);
    // Combo 1361: item 0 "―" is 255, item n the byte n - 1; -1: not in the list.
    static int BitrateItem(int value);
    static int BitrateValue(int item);

    // Typed for the change, never shown from the block; wiped once sent.
    void SetAdmin(const QString& id, const QString& password);
    const QString& AdminId() const { return m_adminId; }
    const QString& AdminPassword() const { return m_adminPassword; }
    void WipeAdmin();

    SetupBlockModel& Model() { return m_model; }
    const SetupBlockModel& Model() const { return m_model; }

private:
    SetupBlockModel m_model;
    int m_channels = 1;
    QString m_adminId;
    QString m_adminPassword;
};
