// The 12-byte PTZ command block handed to MovePTZCmd, built from the panel's
// key, mode and speed. Byte 0 (the channel) is left 0: the main window fills
// it in for the tile it sends to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

using PtzBlock = std::array<std::uint8_t, 12>;

enum class PtzMode { PanTilt, ZoomFocus };

// Command byte values (byte 2).
enum PtzCommandCode : std::uint8_t {
    kPtzStop = 1,
    kPtzPanTilt = 2,
    kPtzPreset = 15,
    kPtzZoomIn = 0x33,
    kPtzZoomOut = 0x34,
    kPtzFocusMinus = 0x35,
    kPtzFocusPlus = 0x36,
};

// Key ids of the panel that move the camera.
enum PtzKeyId : int {
    kPtzKeyUp = 1651,
    kPtzKeyDown = 1652,
    kPtzKeyLeft = 1653,
    kPtzKeyRight = 1654,
    kPtzKeyUpLeft = 1655,
    kPtzKeyUpRight = 1656,
    kPtzKeyDownLeft = 1657,
    kPtzKeyDownRight = 1658,
    kPtzKeyZoomIn = 1659,
    kPtzKeyZoomOut = 1660,
    kPtzKeyFocusPlus = 1661,
    kPtzKeyFocusMinus = 1662,
};

// The move block for a key pressed in a mode at a speed (1-6). Nothing for a
// key that moves nothing (speed, mode and close keys) or that the mode hides.
// A speed outside 1-6 leaves the speed bytes 0.
std::optional<PtzBlock> PtzMoveBlock(int keyId, PtzMode mode, int speed);

PtzBlock PtzStopBlock();
PtzBlock PtzPresetBlock(std::uint8_t preset);

// Pan/tilt, zoom and focus speed for a speed of 1-6; 0 outside the table.
std::uint8_t PtzPanTiltSpeed(int speed);
std::uint8_t PtzZoomSpeed(int speed);
std::uint8_t PtzFocusSpeed(int speed);
