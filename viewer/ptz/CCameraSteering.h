// The main window's side of the PTZ panel and the camera menu: sends a block
// or a camera key to the selected live tile's device.
//
// A move is remembered with the device and channel it went to, so that its
// stop reaches the same camera even when the selection, the tab or the
// connection changes while the key is held: the main window calls
// StopHeldMove before any of those (and before the server object goes).
#pragma once

#include "viewer/ptz/IDeviceCalls.h"
#include "viewer/ptz/PtzCommand.h"

#include <cstdint>
#include <functional>
#include <optional>

class CInfoServer;

struct SteeringTarget {
    CInfoServer* server = nullptr;  // the selected tile's session server
    int channel = 0;                // the tile's m_nChannel
};

class CCameraSteering {
public:
    // Nothing when no live tile is selected.
    using TargetSource = std::function<std::optional<SteeringTarget>()>;

    CCameraSteering(IDeviceCalls& calls, TargetSource target);

    // SendPtzCommand: a move goes to the selected tile and is remembered; a
    // stop goes where the remembered move went (the selected tile when none).
    void SendPtzCommand(const PtzBlock& block);
    // Sends the stop of a remembered move, if any; nothing otherwise.
    void StopHeldMove();
    bool HasHeldMove() const { return m_held.has_value(); }
    // Forgets a remembered move to this server without sending (the server
    // object is going away with its connection already closed).
    void ForgetServer(const CInfoServer* server);

    void SendCameraKey(bool on, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                       std::uint8_t c1, std::uint8_t c2);
    // The close key's command, sent without touching the panels.
    void CloseDeviceMenu();

private:
    IDeviceCalls& m_calls;
    TargetSource m_target;
    std::optional<SteeringTarget> m_held;
};
