// Feeds a window link byte stream to the frame reader in chunks whose size
// the first input byte picks, and every whole frame's data to the change
// notice decoder, as the viewer's listener does. The first 356 bytes of the
// stream also go to the decoder directly, so every input reaches it.
#include "common/ServerChangeData.h"
#include "fuzz/quiet_qt.h"
#include "platform/window_link_frame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A decoded record, written again, reads back to itself: texts that were too
// long or not CP949 settle after one round, numbers never change.
void CheckRecord(const std::uint8_t* data, std::size_t size) {
    const auto record = SERVERCHANGE_DATA::Decode(data, size);
    if (record.has_value() != (size == SERVERCHANGE_DATA::kSize)) {
        std::abort();
    }
    if (!record) {
        return;
    }
    const QByteArray once = record->Encode();
    const auto again = SERVERCHANGE_DATA::Decode(once);
    if (static_cast<std::size_t>(once.size()) != SERVERCHANGE_DATA::kSize || !again) {
        std::abort();
    }
    if (again->Kind != record->Kind || again->Action != record->Action ||
        again->Index != record->Index || again->GroupIndex != record->GroupIndex ||
        again->ServerIndex != record->ServerIndex || again->IPType != record->IPType ||
        again->SWRUse != record->SWRUse || again->Port != record->Port ||
        again->Right != record->Right || again->Type != record->Type) {
        std::abort();
    }
    if (again->Encode() != once) {
        std::abort();
    }
}

}  // namespace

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
    CheckRecord(data, std::min(size, SERVERCHANGE_DATA::kSize));

    platform::WindowFrameReader reader;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        reader.Append(reinterpret_cast<const char*>(data + at), n);
        for (;;) {
            platform::WindowFrame frame;
            const auto status = reader.Next(&frame);
            if (status != platform::WindowFrameReader::Status::Frame) {
                break;
            }
            if (frame.message != platform::kCopyDataMessage ||
                static_cast<std::size_t>(frame.data.size()) > platform::kWindowFrameMaxData) {
                std::abort();
            }
            CheckRecord(reinterpret_cast<const std::uint8_t*>(frame.data.constData()),
                        static_cast<std::size_t>(frame.data.size()));
        }
        // Never more than one frame and one chunk wait in the reader.
        if (reader.Buffered() >
            platform::kWindowFrameHeaderSize + platform::kWindowFrameMaxData + chunk) {
            std::abort();
        }
    }
    return 0;
}
