// Any bytes as a .kvx file: the checked reader never reads outside the file
// or the frame buffer, and recovery always leaves a file the reader accepts
// (or sets it aside).
#include "fuzz/quiet_qt.h"
#include "livewnd/record/CKVXFilePlayer.h"
#include "livewnd/record/CRecFileReader.h"
#include "livewnd/record/RecRecovery.h"

#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Recovery syncs what it writes; on a memory file system that costs nothing.
QString TempPath(const char* name) {
    const QString base = QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm")
                                                                   : QStringLiteral("/tmp");
    return QStringLiteral("%1/kx_rec_fuzz_%2_%3")
        .arg(base)
        .arg(getpid())
        .arg(QString::fromLatin1(name));
}

// Takes whatever the player queues, as the frame pipeline would.
class DrainingHost : public IFilePlaybackHost {
public:
    explicit DrainingHost(CFrameQueue& queue) : m_queue(queue) {}
    bool IsPaused() const override { return paused; }
    void SetPause(bool pause) override { paused = pause; }
    int Resolution() const override { return resolution; }
    void ChangeResolution(int code) override { resolution = code; }
    void ClearPacing() override {}
    void ClearDecodable() override {}
    bool ShowStep() override {
        std::lock_guard<std::recursive_mutex> lock(m_queue.Lock());
        return m_queue.RemoveHead() != nullptr;
    }
    bool paused = false;
    int resolution = 2;

private:
    CFrameQueue& m_queue;
};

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
    const QString path = TempPath("a.kvx");
    WriteFile(path, data, size);
    CRecFileReader reader;
    if (reader.Open(path)) {
        std::vector<std::uint8_t> frame;
        const int count = reader.EntryCount() < 4096 ? reader.EntryCount() : 4096;
        for (int i = 0; i < count; ++i) {
            livewnd::RecIndexEntry entry;
            if (reader.ReadEntry(i, &entry) == CRecFileReader::Result::Ok) {
                reader.ReadFrame(entry, &frame);
            }
        }
        reader.Close();
    }
    {
        // Forwards at speed 1, then backwards at speed 4, as far as the file goes.
        CFrameQueue queue;
        DrainingHost host(queue);
        CKVXFilePlayer player(queue, host);
        if (player.PlayFile(1, 1, -1, path, false)) {
            for (bool forward : {true, false}) {
                player.SetSpeed(forward ? 1 : 4);
                player.SetPlay(forward);
                for (int i = 0; i < 5000 && !host.paused; ++i) {
                    player.ReadFrame();
                    while (host.ShowStep()) {
                    }
                }
            }
        }
    }

    // The same bytes as a file that was never closed, with the tail of the
    // input as its side file.
    const std::size_t split = size / 2;
    WriteFile(path, data, split);
    WriteFile(livewnd::SideFilePath(path), data + split, size - split);
    const livewnd::RecoveryResult r = livewnd::RecoverRecording(path);
    if (r.outcome == livewnd::RecoveryResult::Outcome::Recovered &&
        !livewnd::IsClosedRecordingSound(path)) {
        __builtin_trap();
    }
    if (!r.asidePath.isEmpty()) {
        QFile::remove(r.asidePath);
    }
    QFile::remove(livewnd::SideFilePath(path) + QStringLiteral(".damaged"));
    QFile::remove(livewnd::SideFilePath(path));
    QFile::remove(path);
    return 0;
}
