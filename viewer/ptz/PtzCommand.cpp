/*
 * Builds the 12-byte PTZ blocks by starting from a common template and filling in the command byte
 * and its arguments. Move blocks come from a key id, which must suit the current mode, and a speed
 * that is looked up in a table for that kind of movement.
 */
#include "viewer/ptz/PtzCommand.h"

namespace {

PtzBlock EmptyBlock() {
    PtzBlock b{};
    b[9] = 0xFD;
    b[10] = 0xFF;
    b[11] = 0x3F;
    return b;
}

std::uint8_t FromTable(const std::array<std::uint8_t, 6>& table, int speed) {
    return speed >= 1 && speed <= 6 ? table[static_cast<std::size_t>(speed - 1)] : 0;
}

// Relies on the four zoom and focus key ids being consecutive, 1659 to 1662.
bool IsLensKey(int keyId) {
    return keyId >= kPtzKeyZoomIn && keyId <= kPtzKeyFocusMinus;
}

}  // namespace

std::uint8_t PtzPanTiltSpeed(int speed) {
    return FromTable({8, 16, 27, 40, 52, 64}, speed);
}
// Only speeds 1 to 4 have a nonzero entry here and in the focus table; 5 and 6 give 0.
std::uint8_t PtzZoomSpeed(int speed) {
    return FromTable({2, 4, 6, 8, 0, 0}, speed);
}
std::uint8_t PtzFocusSpeed(int speed) {
    return FromTable({32, 64, 96, 128, 0, 0}, speed);
}

PtzBlock PtzStopBlock() {
    PtzBlock b = EmptyBlock();
    b[2] = kPtzStop;
    return b;
}

PtzBlock PtzPresetBlock(std::uint8_t preset) {
    PtzBlock b = EmptyBlock();
    b[2] = kPtzPreset;
    b[3] = preset;
    return b;
}

std::optional<PtzBlock> PtzMoveBlock(int keyId, PtzMode mode, int speed) {
    if (keyId < kPtzKeyUp || keyId > kPtzKeyFocusMinus) {
        return std::nullopt;
    }
    // Lens keys need ZoomFocus and direction keys need PanTilt; either mismatch yields no block.
    if (IsLensKey(keyId) != (mode == PtzMode::ZoomFocus)) {
        return std::nullopt;
    }
    PtzBlock b = EmptyBlock();
    if (IsLensKey(keyId)) {
        switch (keyId) {
            case kPtzKeyZoomIn:
                b[2] = kPtzZoomIn;
                // For lens commands byte 4 carries the speed, while for pan/tilt it carries the
                // tilt direction.
                b[4] = PtzZoomSpeed(speed);
                break;
            case kPtzKeyZoomOut:
                b[2] = kPtzZoomOut;
                b[4] = PtzZoomSpeed(speed);
                break;
            case kPtzKeyFocusPlus:
                b[2] = kPtzFocusPlus;
                b[4] = PtzFocusSpeed(speed);
                break;
            default:
                b[2] = kPtzFocusMinus;
                b[4] = PtzFocusSpeed(speed);
                break;
        }
        return b;
    }
    // Pan: 2 right, 4 left; tilt: 8 up, 16 down.
    std::uint8_t pan = 0;
    std::uint8_t tilt = 0;
    switch (keyId) {
        case kPtzKeyUp:
            tilt = 8;
            break;
        case kPtzKeyDown:
            tilt = 16;
            break;
        case kPtzKeyLeft:
            pan = 4;
            break;
        case kPtzKeyRight:
            pan = 2;
            break;
        case kPtzKeyUpLeft:
            pan = 4;
            tilt = 8;
            break;
        case kPtzKeyUpRight:
            pan = 2;
            tilt = 8;
            break;
        case kPtzKeyDownLeft:
            pan = 4;
            tilt = 16;
            break;
        default:
            pan = 2;
            tilt = 16;
            break;
    }
    b[2] = kPtzPanTilt;
    b[3] = pan;
    b[4] = tilt;
    // An axis that does not move gets speed 0. Up-right at speed 3 gives bytes 2 to 6 as 2, 2, 8,
    // 27, 27; plain up gives 2, 0, 8, 0, 27.
    b[5] = pan != 0 ? PtzPanTiltSpeed(speed) : 0;
    b[6] = tilt != 0 ? PtzPanTiltSpeed(speed) : 0;
    return b;
}
