/*
 * PTZ blocks and camera keys ask the callback for their target at the moment of sending, and a
 * missing target or null server drops them silently. Only PTZ traffic touches m_held: a move sets
 * it, a stop uses and clears it, a preset leaves it alone. Camera keys are routed by model to one
 * of two device calls, or to none.
 */
#include "viewer/ptz/CCameraSteering.h"

#include "viewer/ptz/CameraKeys.h"

CCameraSteering::CCameraSteering(IDeviceCalls& calls, TargetSource target)
    : m_calls(calls), m_target(std::move(target)) {}

void CCameraSteering::SendPtzCommand(const PtzBlock& block) {
    std::optional<SteeringTarget> to;
    if (block[2] == kPtzStop && m_held) {
        to = m_held;
    } else if (m_target) {
        to = m_target();
    }
    if (!to || to->server == nullptr) {
        return;
    }
    // Copied because byte 0 must carry the low byte of the target's channel: channel 258 goes out
    // as 2.
    PtzBlock out = block;
    out[0] = static_cast<std::uint8_t>(to->channel & 0xFF);
    m_calls.MovePTZCmd(*to->server, out.data());
    if (block[2] == kPtzStop) {
        m_held.reset();
    } else if (block[2] != kPtzPreset) {
        m_held = to;
    }
}

void CCameraSteering::StopHeldMove() {
    if (m_held) {
        SendPtzCommand(PtzStopBlock());
    }
}

void CCameraSteering::ForgetServer(const CInfoServer* server) {
    // Only the pointers are compared; the server itself is not touched.
    if (m_held && m_held->server == server) {
        m_held.reset();
    }
}

void CCameraSteering::SendCameraKey(bool on, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                    std::uint8_t b4, std::uint8_t c1, std::uint8_t c2) {
    const std::optional<SteeringTarget> to = m_target ? m_target() : std::nullopt;
    if (!to || to->server == nullptr) {
        return;
    }
    switch (RouteCameraKey(m_calls.String2Model(*to->server))) {
        case CameraKeyRoute::CamCtrl:
            m_calls.SendCamCtrl(*to->server, on, static_cast<std::uint16_t>(to->channel), b1, b2,
                                b3, b4);
            break;
        case CameraKeyRoute::OsdCtrl:
            // This call counts channels from 0, so channel 1 goes out as 0, while SendCamCtrl gets
            // the number unchanged.
            m_calls.SendOSDCtrl(*to->server, static_cast<std::uint8_t>((to->channel & 0xFF) - 1),
                                c1, c2);
            break;
        case CameraKeyRoute::None:
            break;
    }
}

void CCameraSteering::CloseDeviceMenu() {
    const CameraKeyValues* k = FindCameraKey(kCamKeyClose);
    SendCameraKey(k->on, k->b1, k->b2, k->b3, k->b4, k->c1, k->c2);
}
