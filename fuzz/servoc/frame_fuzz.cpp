// Feeds a device's byte stream to the frame reader in chunks whose size the
// first input byte picks, and every whole frame to the message decoder, as
// the link does.
#include "fuzz/quiet_qt.h"
#include "outside/Servoc/FrameReader.h"
#include "outside/Servoc/MessageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t chunk = data[0] + 1u;
    ++data;
    --size;
    servoc::FrameReader reader;
    bool failed = false;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        reader.Append(data + at, n);
        for (;;) {
            servoc::Frame frame;
            auto status = reader.Next(&frame);
            if (status == servoc::FrameReader::Status::NeedMore) {
                break;
            }
            if (status == servoc::FrameReader::Status::Error) {
                failed = true;
                break;
            }
            if (failed || frame.payload.size() != frame.header.length ||
                frame.header.length > servoc::kMaxPayload) {
                std::abort();
            }
            servoc::Message message;
            servoc::MessageCodec::Decode(frame.header.type, frame.payload.data(),
                                         frame.payload.size(), &message);
        }
        // What waits in the reader is never more than one frame and one chunk.
        if (reader.Buffered() > servoc::kHeaderSize + servoc::kMaxPayload + chunk) {
            std::abort();
        }
    }
    return 0;
}
