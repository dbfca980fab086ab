/*
 * Finds a menu key's values in a fixed table and picks the device call by model number. Each row
 * holds the values for both calls, and the caller uses the set its route asks for.
 */
#include "viewer/ptz/CameraKeys.h"

#include <array>

namespace {

constexpr std::array<CameraKeyValues, 8> kKeys{{
    {kCamKeyClose, true, 5, 0, 0, 0, 9, 0},
    {kCamKeyUp, true, 160, 2, 0, 0, 12, 6},
    {kCamKeyDown, true, 160, 3, 0, 0, 13, 6},
    {kCamKeyLeft, true, 160, 4, 0, 0, 11, 6},
    {kCamKeyRight, true, 160, 5, 0, 0, 10, 6},
    {kCamKeyEnter, true, 160, 1, 0, 0, 7, 0},
    {kCamKeyEscape, true, 5, 0, 0, 0, 8, 0},
    {kCamKeyMenu, true, 160, 1, 0, 0, 6, 0},
}};

}  // namespace

// The pointer refers to static data and stays valid; it is not to be deleted.
const CameraKeyValues* FindCameraKey(int id) {
    for (const CameraKeyValues& k : kKeys) {
        if (k.id == id) {
            return &k;
        }
    }
    return nullptr;
}

// Both ends of a range count: 0x8003 gives OsdCtrl, 0x8004 None.
CameraKeyRoute RouteCameraKey(std::uint16_t model) {
    if (model >= 0x4001 && model <= 0x4002) {
        return CameraKeyRoute::CamCtrl;
    }
    if ((model >= 0x2001 && model <= 0x2002) || (model >= 0x8001 && model <= 0x8003)) {
        return CameraKeyRoute::OsdCtrl;
    }
    return CameraKeyRoute::None;
}
