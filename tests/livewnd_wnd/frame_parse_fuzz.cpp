// Device bytes through the pipeline's parsers: the PES time-stamp scan, the
// audio block and the JPEG decode into a fixed picture.
#include "fuzz/quiet_qt.h"
#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CJpegDecoder.h"
#include "livewnd/pipeline/PesTimeStamp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int length = static_cast<int>(size > 300000 ? 300000 : size);
    int stamp = 0;
    GetDTSInfo(data, length, &stamp);
    auto block = AudioBlock::FromFrame(data, length);
    if (block != nullptr && block->m_data.size() != block->m_nLength) {
        __builtin_trap();
    }
    static std::vector<std::uint8_t> picture(176 * 120 * 3);
    livewnd::CJpegDecoder::Decode(data, static_cast<std::size_t>(length), picture.data(), 176, 120);
    return 0;
}
