// The camera menu's keys and where their commands go: network cameras take
// SendCamCtrl, recorders and video servers SendOSDCtrl, other devices nothing.
#pragma once

#include <cstdint>

struct CameraKeyValues {
    int id;
    bool on;
    std::uint8_t b1, b2, b3, b4;  // SendCamCtrl
    std::uint8_t c1, c2;          // SendOSDCtrl
};

enum CameraKeyId : int {
    kCamKeyClose = 2601,
    kCamKeyUp = 2602,
    kCamKeyDown = 2603,
    kCamKeyLeft = 2604,
    kCamKeyRight = 2605,
    kCamKeyEnter = 2606,
    kCamKeyEscape = 2607,
    kCamKeyMenu = 2608,
};

// Null for an id that is not a camera menu key.
const CameraKeyValues* FindCameraKey(int id);

enum class CameraKeyRoute { None, CamCtrl, OsdCtrl };

CameraKeyRoute RouteCameraKey(std::uint16_t model);
