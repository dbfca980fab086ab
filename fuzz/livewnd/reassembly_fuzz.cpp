// Feeds device bytes to the frame reassembly in chunks whose sizes come from
// the input, with a queue that fills up to reach the congestion rules.
#include "fuzz/chunked_reader.h"
#include "fuzz/quiet_qt.h"
#include "livewnd/stream/CFrameAssembler.h"
#include "livewnd/stream/StreamPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t mode = data[0];
    // Ranges from 0 to 15: a second byte of 37 leaves 5 frames queued after each pass, while 0 or
    // 16 empties the queue.
    const int keepQueued = data[1] % 16;  // frames the "pipeline" leaves queued
    CFrameQueue queue;
    CFrameAssembler assembler(queue);
    int resolution = 2;
    CFrameAssembler::Hooks hooks;
    hooks.send = [](const std::uint8_t* bytes, int length) {
        if (length != 12 && length != 16) {
            std::abort();
        }
        if (bytes[0] != 'Q') {
            std::abort();
        }
    };
    // Both hooks share one local, so a resolution the assembler changes is the one it reads back
    // afterwards.
    hooks.resolution = [&resolution] { return resolution; };
    hooks.changeResolution = [&resolution](int code) { resolution = code; };
    assembler.SetHooks(hooks);
    // The two control bytes are not stream data; an input of just those two leaves the reader done
    // at once, and the loop below never runs.
    kxfuzz::ChunkedReader reader(data + 2, size - 2);
    assembler.SetReader(&reader);
    assembler.SetStream(3, 5, (mode & 1) != 0);
    assembler.ResetStream();
    assembler.m_bHasVideo = (mode & 2) != 0 ? 1 : 0;
    // Each Read uses up two size bytes or jumps to the end, so passes that read must finish the
    // input.
    while (!reader.Done()) {
        assembler.ReceivePacketVideo();
        // Takes the oldest frames first and reports each removal to the assembler, stopping at
        // keepQueued so that a backlog remains for the next pass.
        while (queue.GetSize() > keepQueued) {
            auto frame = queue.RemoveHead();
            if (frame->m_nSize > static_cast<unsigned>(kMaxFrameSize)) {
                std::abort();
            }
            assembler.FrameRemoved();
        }
    }
    return 0;
}
