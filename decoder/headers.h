// Start-code scan and the headers that precede the macroblock data: visual
// object sequence and visual object (skipped), video object and layer, group
// of VOPs, user data, stuffing and the VOP header.
#pragma once

#include <cstdint>

#include "decoder/bitreader.h"
#include "decoder/state.h"

namespace vdec {

enum class HeaderResult { kOk, kFail };

// The default quantiser matrices and the three scans.
void InitTables(Tables* t);

// Width of vop_time_increment for a resolution: the smallest n >= 1 with 2^n >= r.
int TimeBits(int resolution);

// Byte offset of the first start code (00 00 01 xx) at or after `from`, or -1.
long FindStartCode(const uint8_t* data, long length, long from);

// Parses a video object and layer header at the reader (which stands on a
// start code). On success the layer and the matrices hold the new values.
HeaderResult ParseLayer(BitReader& br, Layer* layer, Tables* tables);

// From the reader's position: skips stuffing, user data and sequence-level
// headers, parses layer and GOV headers met on the way, and stops on the VOP
// start code. `layerSeen` tells whether a layer header was parsed.
struct StreamHeaders {
    bool layerSeen = false;
    bool govSeen = false;
    int govSeconds = 0;
};
HeaderResult ParseUpToVop(BitReader& br, Layer* layer, Tables* tables, StreamHeaders* out);

// Parses the VOP header at the reader (on its start code).
HeaderResult ParseVop(BitReader& br, const Layer& layer, Vop* vop);

// Picture size of the first layer header within data[0, length): width * 4096
// + height, or -1 when there is none or it is not rectangular.
int32_t ProbeSize(const uint8_t* data, int length);

}  // namespace vdec
