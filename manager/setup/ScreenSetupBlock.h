// The screen block of a DVR (setup page 1): channel titles and picture
// adjustments, on-screen display switches, covert channels, the main
// monitor's sequence and the spot monitor. 621 bytes, or 877 with a wide
// (UTF-16) title per channel after them; a block goes back as long as it
// came.
#pragma once

#include "manager/setup/SetupBlockModel.h"

#include <QByteArray>
#include <QString>

#include <span>

class ScreenSetupBlock {
public:
    static constexpr int kSize = 621;
    static constexpr int kWideSize = 877;

    enum Field {
        kTitle,
        kBrightness,
        kContrast,
        kSharpness,
        kDwell,
        kOrder,
        kVideoLossSkip,
        kDateTime,
        kHddFree,
        kRecordStatus,
        kTitleDisplay,
        kRemoteId,
        kLiveCovert,
        kPlayCovert,
        kSpotTitle,
        kSpotMode,
        kSpotEvent,
        kVideoOut,
        kWideTitle,
    };
    static std::span<const SetupField> Table();

    ScreenSetupBlock();

    // False for a block of another length than 621 or 877.
    bool Load(const QByteArray& block, unsigned model);
    void Clear() { m_model.Clear(); }
    bool IsLoaded() const { return m_model.IsLoaded(); }
    QByteArray Encode() const;

    bool Wide() const { return m_model.Received().size() == kWideSize; }
    int Channels() const { return m_channels; }
    int Entries() const { return m_channels == 9 ? 13 : 24; }
    // 15 items "-7" to "7" for a VGA output (byte 381 = 1), else 19, "-9" to "9".
    int ContrastItems() const { return m_model.Value(kVideoOut) == 1 ? 15 : 19; }

    // The title the page shows and edits: the wide one in the 877-byte form.
    QString Title(int channel) const;
    // Stores a typed title: cut on a character boundary to 12 CP949 bytes,
    // or to 8 UTF-16 units in the wide form. Returns what is stored.
    QString SetTitle(int channel, const QString& text);
    // Sequence entry `entry` from 0; Entries() is "ALL", every entry.
    void SetDwell(int entry, int value);

    SetupBlockModel& Model() { return m_model; }
    const SetupBlockModel& Model() const { return m_model; }

private:
    SetupBlockModel m_model;
    int m_channels = 16;
};
