// Feeds device bytes through the stream's frame reassembly (search mode, as
// a backup window reads) into a backup window's frame intake, and checks the
// intake's promises on every frame: a file opens only on a key picture in
// range, everything written lies in the chosen range and in the open file's
// ten-minute slot, and a step never writes without a file.
//
// Input: 8 bytes of range (begin offset, length, both in seconds from a base
// time), then chunks of two size bytes and the chunk's bytes.
#include "fuzz/chunked_reader.h"
#include "fuzz/quiet_qt.h"
#include "livewnd/stream/CFrameAssembler.h"
#include "livewnd/stream/CFrameQueue.h"
#include "livewnd/stream/StreamPacket.h"
#include "outside/Bakvoc/CBackupIntake.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    ::setenv("TZ", "Asia/Seoul", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) {
        return 0;
    }
    // 2024-03-01 00:00:00 UTC, and up to a few days around it.
    constexpr std::int64_t kBase = 1709251200;
    const std::int64_t begin = kBase + (U32(data) % 400000);
    const std::int64_t end = begin + static_cast<std::int64_t>(U32(data + 4) % 400000) - 1000;

    CFrameQueue queue;
    CFrameAssembler assembler(queue);
    kxfuzz::ChunkedReader reader(data + 8, size - 8);
    assembler.SetReader(&reader);
    assembler.SetStream(1, 1, false);
    CBackupIntake intake;
    intake.SetRange(begin, end);

    bool open = false;
    std::time_t slot = 0;
    for (int rounds = 0; !reader.Done() && rounds < 100000; ++rounds) {
        assembler.ReceivePacketVideo();
        for (;;) {
            std::unique_ptr<CFrameBuf> frame;
            {
                std::lock_guard<std::recursive_mutex> hold(queue.Lock());
                if (queue.GetSize() == 0) {
                    break;
                }
                frame = queue.RemoveHead();
            }
            const CBackupIntake::Step step = intake.Take(frame->m_pData, frame->m_nSize);
            if (step.close) {
                Check(open);
                open = false;
            }
            if (step.open) {
                Check(!open);
                Check((step.flags & 0x0F) == 0);
                Check(CBackupIntake::SlotOf(step.slotStart) == step.slotStart);
                open = true;
                slot = step.slotStart;
            }
            if (step.write) {
                Check(open);
                Check(step.time >= begin && step.time < end);
                Check(CBackupIntake::SlotOf(static_cast<std::time_t>(step.time)) == slot);
                const FrameHeader h = DecodeFrameHeader(frame->m_pData);
                Check(h.payloadLength + 40ull == frame->m_nSize);
            }
            Check(intake.FileOpen() == open);
        }
    }
    return 0;
}
