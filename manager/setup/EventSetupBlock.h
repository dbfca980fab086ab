// The event block of a DVR (setup page 3, 1661 bytes): reactions to an
// event, sensor types, motion detection per channel, the events that drive
// each relay, and the text-input settings (shown, never written).
#pragma once

#include "manager/setup/SetupBlockModel.h"

#include <QByteArray>

#include <span>

class EventSetupBlock {
public:
    static constexpr int kSize = 1661;
    static constexpr int kAlways = 99;  // EVENT DISPLAY MAX TIME "ALWAYS"

    enum Field {
        kCheck,
        kMessage,
        kBuzzer,
        kSwitchScreen,
        kMinTime,
        kMaxTime,
        kTextMonitoring,
        kSensorType,  // one per sensor item; the item after the channels is "ALL"
        kMdSetup,
        kAreaDisplay,
        kRelaySensor,
        kRelayMotion,
        kRelayVideoLoss,
        kRelayPower,
        kSyncChannel,
        kCheckProtocol,
        kHeader1,
        kHeader2,
        kDelimiter,
        kLines,
    };
    static std::span<const SetupField> Table();

    EventSetupBlock();

    bool Load(const QByteArray& block, unsigned model);  // false: not 1661 bytes
    void Clear() { m_model.Clear(); }
    bool IsLoaded() const { return m_model.IsLoaded(); }
    QByteArray Encode() const { return m_model.Encode(); }
    int Channels() const { return m_channels; }

    // Combo 1112: item 0 "ALWAYS" is 99, item n >= 1 is the byte n + 1;
    // -1 for a byte the list does not hold.
    static int MaxTimeItem(int value);
    static int MaxTimeValue(int item);

    SetupBlockModel& Model() { return m_model; }
    const SetupBlockModel& Model() const { return m_model; }

private:
    SetupBlockModel m_model;
    int m_channels = 16;
};
