// A recording for the print tests, written by the recorder the live tiles
// use: one JPEG picture of 704 x 240 (the half-height format), red above
// and blue below, so a print shows which way up and how high it came out.
#pragma once

#include "livewnd/record/CKVXRecorder.h"
#include "livewnd_wnd/tile_test_util.h"

#include <QBuffer>
#include <QImage>

#include <ctime>

namespace printtest {

constexpr int kWidth = 704;
constexpr int kHeight = 240;
constexpr int kChannel = 3;
// 2026-03-14 09:26:53 UTC, the recorder's clock for the frame's stamp.
constexpr std::time_t kStamp = 1773480413;

inline QImage RedOverBlue() {
    QImage picture(kWidth, kHeight, QImage::Format_RGB888);
    picture.fill(QColor(220, 0, 0));
    for (int y = kHeight / 2; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            picture.setPixelColor(x, y, QColor(0, 0, 220));
        }
    }
    return picture;
}

// Writes the recording into folder; returns its path, empty on failure.
inline QString WriteRecording(const QString& folder) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!RedOverBlue().save(&buffer, "JPEG", 95)) {
        return QString();
    }
    tiletest::FrameSpec spec;
    spec.codec = 2;
    spec.jpeg = true;
    spec.format = (1 << 5) | 25;  // 704 x 240
    spec.name = "Gate";
    const tiletest::Bytes frame = tiletest::BuildFrame(
        spec,
        tiletest::Bytes(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                        reinterpret_cast<const std::uint8_t*>(jpeg.constData()) + jpeg.size()));

    CKVXRecorder recorder(nullptr, 0);
    recorder.SetClock([] { return kStamp; });
    CKVXRecorder::Source source;
    source.serverIndex = 1;
    source.channel = kChannel;
    source.serverName = QStringLiteral("Print");
    source.cameraName = QStringLiteral("Gate");
    source.baseFolder = folder;
    recorder.SetSource(source);
    if (recorder.RecordStart(true) != CKVXRecorder::StartResult::Started) {
        return QString();
    }
    const QString path = recorder.CurrentPath();
    for (int i = 0; i < 3; ++i) {
        recorder.HandOff(frame.data(), frame.size(), 0);
    }
    recorder.RecordEnd();
    recorder.WaitClosed();
    return path;
}

}  // namespace printtest
