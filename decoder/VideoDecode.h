// The decoder's one entry point and its records. The decoder allocates
// nothing: the caller asks for the seven buffer sizes, allocates them and hands
// them over with every call that needs them. All state lives in those buffers,
// so separate instances may decode on separate threads at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/VideoDecodeOutput.h"

namespace vdec {

constexpr uint32_t VDEC_CMD_DECODE = 0;  // also every command value not listed
constexpr uint32_t VDEC_CMD_QUERY_MEMORY = 0x4000;
constexpr uint32_t VDEC_CMD_INIT = 0x8000;
constexpr uint32_t VDEC_CMD_RELEASE = 0x10000;
constexpr uint32_t VDEC_CMD_POSTPROC = 0x20000;
constexpr uint32_t VDEC_CMD_OUTPUT_FORMAT = 0x40000;
constexpr uint32_t VDEC_CMD_PROBE_SIZE = 0x80000;
constexpr uint32_t VDEC_CMD_QUERY = 0x100000;
constexpr uint32_t VDEC_CMD_NOP = 0x200000;

constexpr int32_t VDEC_OK = 0;
constexpr int32_t VDEC_BAD_VALUE = 2;   // null handle or an unusable argument
constexpr int32_t VDEC_BAD_STREAM = 3;  // the frame cannot be decoded
constexpr int32_t VDEC_QUERY_ANSWER = 4;

constexpr int32_t VDEC_MODE_JPEG = 0;
constexpr int32_t VDEC_MODE_MPEG4 = 4;

constexpr int kMaxWidth = 720;
constexpr int kMaxHeight = 576;
constexpr int kBufferCount = 7;

// Roles of the seven buffers.
constexpr int kBufStoreB = 0;     // frame store of the B-VOP picture
constexpr int kBufStoreA = 1;     // reference frame store
constexpr int kBufStoreC = 2;     // reference frame store
constexpr int kBufPostproc = 3;   // post-processing picture
constexpr int kBufState = 4;      // decoder state
constexpr int kBufTables = 5;     // scans and quantiser matrices
constexpr int kBufBitReader = 6;  // bit reader and coefficient block

struct VideoDecodeInit {
    int32_t mode = VDEC_MODE_MPEG4;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;  // one of VDEC_OUT_* (VideoDecodeOutput.h)
    int32_t reserved = 0;
    // Each buffer at least as large as QUERY_MEMORY asked for; 4 to 6 aligned to 16.
    void* buffers[kBufferCount] = {};
};

struct VideoDecodeMemory {
    int32_t sizes[kBufferCount] = {};
};

struct VideoDecodeFrame {
    uint8_t* picture = nullptr;
    const uint8_t* bitstream = nullptr;
    int32_t length = 0;
    int32_t render = 0;
    int32_t stride = 0;    // row length of `picture` in pixels (formats 1-3)
    int32_t result = 0;    // out: 1 when the macroblock data held an error
    int32_t capacity = 0;  // bytes available at `picture`; checked before writing
    int32_t shown = 0;     // out: 1 when a decoded picture was written to `picture`
    int32_t vopType = -1;  // out: 0 I, 1 P, 2 B of the VOP decoded, -1 none
    // in: 1 when `picture` still holds what this instance last wrote there
    // (same buffer, stride and format, untouched since): only the parts of
    // the picture that changed are then written.
    int32_t keep = 0;
    // out: with `shown`, the 16-row bands of the picture that were written,
    // bit 0 the top band (rows 0-15); all bands unless `keep` let some be.
    uint64_t changedBands = 0;
};

// handle: any non-null pointer naming the caller (a presence test only).
// Commands and their records:
//   DECODE (and any value not listed): param1 VideoDecodeFrame, param2 the
//     VideoDecodeInit of the instance. 0 decoded (result tells of damaged
//     macroblock data), 3 the frame cannot be decoded (nothing written, the
//     references unchanged), 2 unusable records or a picture buffer smaller
//     than the selected format needs (capacity) or a stride below the width.
//   QUERY_MEMORY: param1 VideoDecodeInit (width, height), param2 VideoDecodeMemory;
//     2 for a size that is not a multiple of 16 or exceeds 720 x 576.
//   INIT: param1 VideoDecodeInit with all fields and buffers; param2 null or
//     a pointer to an int32 decode-order flag (1: show each picture at once).
//   RELEASE, 0x200000: nothing. QUERY: returns 4.
//   POSTPROC: param1 int32 level 0..100, param2 the instance's VideoDecodeInit.
//   OUTPUT_FORMAT: param1 the instance's VideoDecodeInit carrying the format.
//   PROBE_SIZE: param1 the start of a stream, param2 an int32 that holds the
//     readable length on the way in and width * 4096 + height on the way out.
int32_t VideoDecode(const void* handle, uint32_t command, void* param1, void* param2);

// Buffer sizes for a picture size (the formula QUERY_MEMORY applies).
void QueryMemory(int width, int height, int32_t sizes[kBufferCount]);

}  // namespace vdec
