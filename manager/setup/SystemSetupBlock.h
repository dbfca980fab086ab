// The system block of a DVR (setup page 5, 142 bytes): language, key
// buzzer, remote live mode, alias and remote ID, date format and daylight
// saving, and each channel's PTZ camera ID and protocol.
#pragma once

#include "manager/setup/SetupBlockModel.h"

#include <QByteArray>

#include <span>

class SystemSetupBlock {
public:
    static constexpr int kSize = 142;

    enum Field {
        kLanguage,
        kKeyBuzzer,
        kRemoteLiveMode,
        kDateFormat,
        kDaylightSaving,
        kCameraId,
        kPtzProtocol,
        kRemoteId,
        kAlias,
    };
    static std::span<const SetupField> Table();

    SystemSetupBlock();

    bool Load(const QByteArray& block, unsigned model);  // false: not 142 bytes
    void Clear() { m_model.Clear(); }
    bool IsLoaded() const { return m_model.IsLoaded(); }
    QByteArray Encode() const { return m_model.Encode(); }
    int Channels() const { return m_channels; }
    // REMOTE LIVE MODE is the 0x8001's alone.
    bool LiveModeEnabled() const { return m_modelCode == 0x8001; }

    // Stores a typed alias cut on a character boundary to 20 bytes; returns it.
    QString SetAlias(const QString& text);

    SetupBlockModel& Model() { return m_model; }
    const SetupBlockModel& Model() const { return m_model; }

private:
    SetupBlockModel m_model;
    int m_channels = 16;
    unsigned m_modelCode = 0;
};
