// Any bytes as a recording in the player's folder: the .kve walk never reads
// outside the file or the frame buffer, always ends, and every record it
// keeps reads back within the buffer's size; the scan of the same bytes as
// .kvx and .kve lists a file only with a channel 1..16.
#include "fuzz/quiet_qt.h"
#include "livewnd/record/CKVXEWalker.h"
#include "player/scan/FolderScan.h"

#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QString TempPath(const char* name) {
    const QString base = QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm")
                                                                   : QStringLiteral("/tmp");
    return QStringLiteral("%1/kx_player_fuzz_%2_%3")
        .arg(base)
        .arg(getpid())
        .arg(QString::fromLatin1(name));
}

void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The walk over memory: each kept record lies inside and fits.
    std::vector<std::uint64_t> offsets;
    const CKVXEWalker::ReadAt read = [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        if (at > size || n > size - at) {
            return false;
        }
        std::memcpy(out, data + at, n);
        return true;
    };
    CKVXEWalker::Walk(read, size, &offsets);
    std::uint64_t previous = 0;
    for (std::uint64_t at : offsets) {
        if (at <= previous && previous != 0) {
            std::abort();
        }
        previous = at;
    }

    // The same bytes as files, both kinds; a .kve's magic is set so the walk
    // runs on the rest.
    std::vector<std::uint8_t> kve(data, data + size);
    if (kve.size() >= 4) {
        std::memcpy(kve.data(), "KVXE", 4);
    }
    const QString kvePath = TempPath("a.kve");
    const QString kvxPath = TempPath("a.kvx");
    WriteFile(kvePath, kve.data(), kve.size());
    WriteFile(kvxPath, data, size);

    CKVXEWalker walker;
    if (walker.Open(kvePath)) {
        std::vector<std::uint8_t> frame;
        for (int i = 0; i < walker.RecordCount(); ++i) {
            if (walker.ReadRecord(i, &frame) == CKVXEWalker::Result::Ok &&
                frame.size() > CKVXEWalker::kMaxRecordLength) {
                std::abort();
            }
        }
    }
    for (const QString& p : {kvePath, kvxPath}) {
        int channel = 0;
        std::unique_ptr<CFileEntry> e = player::ScanRecordingFile(p, &channel);
        player::ChannelFiles files;
        if (e != nullptr && player::FileEntry(files, channel, std::move(e)) &&
            (channel < 1 || channel > 16)) {
            std::abort();
        }
    }
    QFile::remove(kvePath);
    QFile::remove(kvxPath);
    return 0;
}
