// Frames as a device sends them, notice recording, a display that counts,
// and the MPEG-4 fixture cut into frames: shared by the live tile tests.
#pragma once

#include "livewnd/pipeline/ILiveDisplay.h"
#include "platform/notice.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace tiletest {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector and no error, so callers have to check the
// size. Binary mode and the stream buffer iterators keep the bytes as they are, white space
// included.
inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Five PES time-stamp bytes with the given 4-bit prefix.
inline void AppendStamp(Bytes& out, std::uint8_t prefix, std::uint64_t ts90k) {
    // The 33 bits are spread as 3, 8, 7, 8 and 7, with a marker bit of 1 closing the first, third
    // and fifth byte. With prefix 2, 90000 becomes 21 00 05 BF 21. Bits above the 33rd are masked
    // away.
    out.push_back(static_cast<std::uint8_t>((prefix << 4) | ((ts90k >> 29) & 0x0E) | 1));
    out.push_back(static_cast<std::uint8_t>(ts90k >> 22));
    out.push_back(static_cast<std::uint8_t>(((ts90k >> 14) & 0xFE) | 1));
    out.push_back(static_cast<std::uint8_t>(ts90k >> 7));
    out.push_back(static_cast<std::uint8_t>(((ts90k << 1) & 0xFE) | 1));
}

// The defaults describe a key video frame. The jpeg switch changes just the length of the PES
// header; codec is written separately and has to be set to match.
struct FrameSpec {
    std::uint8_t flags = 0;  // 0 key video, 1 dependent video, 4 audio, 8 other
    std::uint8_t format = (2 << 5) | 25;
    std::uint8_t codec = 0;
    std::uint32_t sequence = 1;
    std::uint32_t time = 1000;
    std::uint64_t pts90k = 90000;
    std::string name = "CAM";
    bool jpeg = false;
};

// 40-byte header, then a PES header with a PTS (JPEG: stuffed to 32 bytes),
// then the picture.
inline Bytes BuildFrame(const FrameSpec& s, const Bytes& picture) {
    // With the 9 fixed bytes this makes a PES header of 14 bytes, or of 32 for JPEG.
    const std::uint8_t headerData = s.jpeg ? 23 : 5;
    Bytes pes = {0x00, 0x00, 0x01, 0xE0};
    // The field counts what follows it: 3 more fixed bytes, the header data and the picture. A
    // picture of 100 bytes gives 108. Larger sums are capped at 0xFFFF, since cutting 0x10000 down
    // to 16 bits would give 0, and GetDTSInfo finds no stamp behind a zero length.
    const std::size_t following = 3 + headerData + picture.size();
    const std::size_t lengthField = following > 0xFFFF ? 0xFFFF : following;
    pes.push_back(static_cast<std::uint8_t>(lengthField >> 8));
    pes.push_back(static_cast<std::uint8_t>(lengthField));
    pes.push_back(0x80);
    pes.push_back(0x80);
    pes.push_back(headerData);
    AppendStamp(pes, 2, s.pts90k);
    pes.insert(pes.end(), headerData - 5u, 0xFF);
    // Counts the PES header and the picture but not the 40 bytes in front: 114 for a picture of
    // 100 bytes.
    const std::uint32_t payload = static_cast<std::uint32_t>(pes.size() + picture.size());
    Bytes f;
    // Numbers in the frame header are little-endian, unlike the length in the PES header: 114 is
    // stored as 72 00 00 00.
    for (int i = 0; i < 4; ++i) {
        f.push_back(static_cast<std::uint8_t>(payload >> (8 * i)));
    }
    for (int i = 0; i < 4; ++i) {
        f.push_back(static_cast<std::uint8_t>(s.time >> (8 * i)));
    }
    f.push_back(s.flags);
    f.push_back(s.format);
    f.push_back(0);
    f.push_back(s.codec);
    for (int i = 0; i < 4; ++i) {
        f.push_back(static_cast<std::uint8_t>(s.sequence >> (8 * i)));
    }
    f.insert(f.end(), 8, 0);
    // The name fills offsets 24 to 39. A shorter one is padded with zeros; one of 16 characters or
    // more is cut and has no closing zero.
    for (std::size_t i = 0; i < 16; ++i) {
        f.push_back(i < s.name.size() ? static_cast<std::uint8_t>(s.name[i]) : 0);
    }
    f.insert(f.end(), pes.begin(), pes.end());
    f.insert(f.end(), picture.begin(), picture.end());
    return f;
}

// An audio frame: PES with PTS and DTS, coder states at frame offset 96.
inline Bytes BuildAudioFrame(std::uint32_t sequence, std::uint64_t pts90k) {
    // The length 0x083A is 2106, the 2112 bytes of the record less the 6 up to the end of the
    // field. The flag byte 0xC0 announces both stamps, which carry the same value here.
    Bytes rec = {0x00, 0x00, 0x01, 0xC0, 0x08, 0x3A, 0x87, 0xC0, 0x17};
    AppendStamp(rec, 3, pts90k);
    AppendStamp(rec, 1, pts90k);
    // Filling up to 56 puts the coder states at 40 + 56 = 96 in the finished frame.
    rec.resize(56, 0xFF);
    for (int i = 0; i < 8; ++i) {
        rec.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    rec.insert(rec.end(), 2048, 0x11);
    FrameSpec s;
    s.flags = 4;
    s.sequence = sequence;
    Bytes f = BuildFrame(s, {});
    // BuildFrame is used for its 40-byte header alone; the video PES header it adds is cut off
    // again. The length in the first four bytes still says 14 after that and is overwritten below
    // with 2112.
    f.resize(40);
    const auto payload = static_cast<std::uint32_t>(rec.size());
    for (int i = 0; i < 4; ++i) {
        f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(payload >> (8 * i));
    }
    f.insert(f.end(), rec.begin(), rec.end());
    return f;
}

struct M4vFrame {
    Bytes data;
    bool key;
};

// Cuts an elementary stream before the headers that precede each picture.
inline std::vector<M4vFrame> SplitM4v(const Bytes& es) {
    std::vector<M4vFrame> out;
    std::size_t start = 0;
    // Set once the current piece holds a picture. The next start code of whatever kind then ends
    // the piece, so headers go with the picture that follows them.
    bool sawVop = false;
    bool key = true;
    // The bound keeps es[i + 4] readable. A start code nearer to the end stays part of the last
    // piece, and a stream under five bytes gives no frames.
    for (std::size_t i = 0; i + 4 < es.size(); ++i) {
        if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1) {
            continue;
        }
        // The cut has to come before the picture code is looked at, because key still belongs to
        // the piece being closed.
        if (sawVop) {
            out.push_back(
                {Bytes(es.begin() + static_cast<long>(start), es.begin() + static_cast<long>(i)),
                 key});
            start = i;
            sawVop = false;
        }
        if (es[i + 3] == 0xB6) {
            sawVop = true;
            // The top two bits after the B6 code are the picture's coding type; 0 is an intra
            // picture, which can be decoded alone.
            key = (es[i + 4] >> 6) == 0;
        }
        // The three prefix bytes are done; the loop's own step then lands on the code byte.
        i += 2;
    }
    // Headers at the end with no picture after them are left out.
    if (sawVop) {
        out.push_back({Bytes(es.begin() + static_cast<long>(start), es.end()), key});
    }
    return out;
}

struct Notice {
    unsigned message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool hadBlock;
};

// Records every notice it receives, and frees carried blocks.
class NoticeRecorder : public QObject {
public:
    bool event(QEvent* e) override {
        if (platform::NoticeEvent* n = platform::AsNotice(e); n != nullptr) {
            std::lock_guard lock(m_lock);
            // HasBlock is read before TakeBlock moves the block out of the event; the other way
            // round hadBlock would be lost.
            m_notices.push_back({n->Message(), n->WParam(), n->LParam(), n->HasBlock()});
            if (m_keepBlocks) {
                m_blocks.push_back(n->TakeBlock());
            }
            return true;
        }
        return QObject::event(e);
    }
    std::vector<Notice> Notices() const {
        std::lock_guard lock(m_lock);
        return m_notices;
    }
    std::vector<unsigned> Messages() const {
        std::vector<unsigned> m;
        // Notices returns a copy made under the lock. Taking m_lock here as well would deadlock,
        // since the mutex is not recursive.
        for (const Notice& n : Notices()) {
            m.push_back(n.message);
        }
        return m;
    }
    int Count(unsigned message) const {
        int c = 0;
        for (const Notice& n : Notices()) {
            c += n.message == message ? 1 : 0;
        }
        return c;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        // Blocks kept in m_blocks stay.
        m_notices.clear();
    }
    // Set this before the notices come; blocks of earlier ones are gone with their events.
    bool m_keepBlocks = false;
    // Filled under m_lock but read by tests without it, so look at it when no more notices can
    // arrive.
    std::vector<std::unique_ptr<platform::NoticeBlock>> m_blocks;

private:
    mutable std::mutex m_lock;
    std::vector<Notice> m_notices;
};

// A display that only counts; it can refuse set-up and be hidden.
class CountingDisplay : public livewnd::ILiveDisplay {
public:
    // Notes the size even when it then refuses, so a test can see what was asked for.
    int InitRender(int, int w, int h) override {
        ++inits;
        width = w;
        height = h;
        return refuse ? -1 : 0;
    }
    void SetDeinterlace(bool on) override { deinterlace = on; }
    void DrawPicture(const std::uint8_t*, const QString& c) override {
        ++draws;
        // Judged by the width of the last InitRender, as the picture itself is not looked at: 704
        // counts as large, 352 does not.
        if (width > 352) {
            ++largeDraws;
        }
        // The counters are atomic, but a QString is not, so the caption needs the lock for a
        // reader on another thread.
        std::lock_guard lock(m_lock);
        caption = c;
    }
    void RequestRepaint() override { ++repaints; }
    bool IsShown() const override { return shown; }
    QString Caption() const {
        std::lock_guard lock(m_lock);
        return caption;
    }

    std::atomic<int> inits{0};
    std::atomic<int> draws{0};
    std::atomic<int> largeDraws{0};
    std::atomic<int> repaints{0};
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<bool> deinterlace{false};
    // shown and refuse are switches for the test to set; the other atomics record what the display
    // was told.
    std::atomic<bool> shown{true};
    std::atomic<bool> refuse{false};

private:
    mutable std::mutex m_lock;
    QString caption;
};

}  // namespace tiletest
