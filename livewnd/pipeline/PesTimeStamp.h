// The time stamp scan over a frame's PES payload.
#pragma once

#include <cstdint>

// Scans the payload for PES headers and leaves in *stamp the last one's
// time stamp in 45 kHz units (the 33-bit 90 kHz value shifted right by one):
// the PTS when only a PTS is present, the DTS when both are. *stamp is 0 when
// none was found. Returns the PES packet length at payload bytes 4-5, so 0
// means the payload carries no usable PES header. Never reads past length.
int GetDTSInfo(const std::uint8_t* payload, int length, int* stamp);
