// Device frames through the pipeline's parsers, each handed the part of the
// frame the pipeline hands it: the PES time-stamp scan gets the payload
// behind the 40-byte frame header, the audio cut the whole audio frame, and
// the JPEG decoder a JPEG frame's picture at the size its header names.
#include "fuzz/quiet_qt.h"
#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CJpegDecoder.h"
#include "livewnd/pipeline/PesTimeStamp.h"
#include "livewnd/stream/StreamPacket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A JPEG picture starts behind the frame header and a PES header stuffed
// to 32 bytes.
constexpr std::size_t kJpegOffset = 72;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The pump hands on nothing shorter or longer.
    if (size <= static_cast<std::size_t>(kFrameHeaderSize) ||
        size > static_cast<std::size_t>(kMaxFrameSize)) {
        return 0;
    }
    const int length = static_cast<int>(size);
    const FrameHeader fh = DecodeFrameHeader(data);
    int stamp = 0;
    GetDTSInfo(data + kFrameHeaderSize, length - kFrameHeaderSize, &stamp);

    if (fh.Kind() == FRAME_KIND_AUDIO) {
        const auto block = AudioBlock::FromFrame(data, length);
        if (block != nullptr && block->m_data.size() != block->m_nLength) {
            __builtin_trap();
        }
    } else if (fh.Kind() == FRAME_KIND_VIDEO && !fh.IsMpeg4() && size > kJpegOffset) {
        const livewnd::PictureSize picture =
            livewnd::PictureSizeForCode(fh.ResolutionCode(), {352, 240});
        static std::vector<std::uint8_t> out(704 * 576 * 3);
        livewnd::CJpegDecoder::Decode(data + kJpegOffset, size - kJpegOffset, out.data(),
                                      picture.width, picture.height);
    }
    return 0;
}
