// Records 25 frames a second into a folder until it is killed: the crash
// the recovery tests need. Prints the file it writes and each frame it has
// handed over, one line each, flushed.
#include "livewnd/record/CKVXRecorder.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvx_record_helper FOLDER\n");
        return 2;
    }
    CKVXRecorder recorder(nullptr, 0);
    CKVXRecorder::Source source;
    source.serverIndex = 1;
    source.channel = 2;
    source.serverName = QStringLiteral("Crash");
    source.cameraName = QStringLiteral("Yard");
    source.baseFolder = QString::fromLocal8Bit(argv[1]);
    recorder.SetSource(source);
    if (recorder.RecordStart(true) != CKVXRecorder::StartResult::Started) {
        return 1;
    }
    QString announced;
    for (unsigned n = 0;; ++n) {
        if (recorder.CurrentPath() != announced) {
            // A ten-minute cut may start a new file while it runs.
            announced = recorder.CurrentPath();
            std::printf("start %lld %s\n", static_cast<long long>(recorder.FileStartTime()),
                        announced.toLocal8Bit().constData());
        }
        std::vector<std::uint8_t> frame(40 + 2000, static_cast<std::uint8_t>(n));
        const std::uint32_t payload = 2000;
        for (int i = 0; i < 4; ++i) {
            frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(payload >> (8 * i));
            frame[static_cast<std::size_t>(12 + i)] = static_cast<std::uint8_t>(n >> (8 * i));
        }
        frame[8] = n % 25 == 0 ? 0x00 : 0x01;
        frame[9] = 0x5E;
        frame[10] = 0;
        frame[11] = 0;
        recorder.HandOff(frame.data(), frame.size(), 0);
        if (recorder.CurrentPath() != announced) {
            announced = recorder.CurrentPath();
            std::printf("start %lld %s\n", static_cast<long long>(recorder.FileStartTime()),
                        announced.toLocal8Bit().constData());
        }
        std::printf("frame %u %lld\n", n, static_cast<long long>(std::time(nullptr)));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}
