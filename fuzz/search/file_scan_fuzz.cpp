// Any bytes as a recording in a searched folder: one file's scan never reads
// outside the file, and what it lists has a channel of 1-16 and the times of
// frames that lie inside the file.
#include "fuzz/quiet_qt.h"
#include "livewnd/record/CRecFileReader.h"
#include "viewer/search/CRecFileLists.h"

#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstdint>

namespace {

QString TempPath() {
    const QString base = QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm")
                                                                   : QStringLiteral("/tmp");
    return QStringLiteral("%1/kx_scan_fuzz_%2.kvx").arg(base).arg(getpid());
}

std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = TempPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CRecFileItem item;
    int channel = 0;
    const CRecFileLists::Verdict v = CRecFileLists::ScanFile(path, &item, &channel);
    if (v == CRecFileLists::Verdict::Listed) {
        // Checked against the bytes directly, not through the reader.
        const std::uint64_t index = size >= 104 ? U32(data + 100) : 0;
        if (size < 2048 || channel < 1 || channel > 16 || index < 104 || index + 12 > size) {
            __builtin_trap();
        }
        const std::uint64_t last = index + (size - index) / 12 * 12 - 12;
        for (const std::uint64_t entry : {index, last}) {
            const std::uint64_t at = U32(data + entry);
            const std::uint64_t length = U32(data + entry + 4);
            if (at < 104 || length < 40 || at + length > index) {
                __builtin_trap();
            }
            const std::uint32_t time = U32(data + at + 4);
            if (time != (entry == index ? item.m_tStart : item.m_tEnd)) {
                __builtin_trap();
            }
        }
        if ((data[index + 8] & 0x0C) != 0) {
            __builtin_trap();
        }
    }
    QFile::remove(path);
    return 0;
}
