// Test helpers for recording files: frames built byte by byte, files written
// from the layout without the code under test, a fixed time zone, and a
// receiver that collects the recorder's notices.
#pragma once

#include "livewnd/record/RecFile.h"
#include "platform/notice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace rectest {

inline void UseUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

inline std::time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return timegm(&tm);
}

inline void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) {
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
    }
}

// A frame of 40 + payload bytes; the payload carries tag so frames differ.
inline std::vector<std::uint8_t> Frame(std::uint32_t payload, std::uint32_t time,
                                       std::uint8_t flags, std::uint8_t format = 0x5E,
                                       std::uint8_t codec = 0, std::uint32_t tag = 0) {
    std::vector<std::uint8_t> f(40 + payload, 0);
    Put32(f, 0, payload);
    Put32(f, 4, time);
    f[8] = flags;
    f[9] = format;
    f[11] = codec;
    Put32(f, 12, tag);
    for (std::uint32_t i = 0; i < payload; ++i) {
        f[40 + i] = static_cast<std::uint8_t>(tag + i);
    }
    return f;
}

// A frame as the writer gets it from a tile: its payload starts with a PES
// header (stream id 0xC0 for audio, 0xE0 for video). payload is at least 6.
inline std::vector<std::uint8_t> PesFrame(std::uint32_t payload, std::uint32_t time,
                                          std::uint8_t flags, std::uint32_t tag = 0) {
    std::vector<std::uint8_t> f = Frame(payload, time, flags, 0x5E, 0, tag);
    const std::uint32_t pesLength = payload - 6;
    f[40] = 0x00;
    f[41] = 0x00;
    f[42] = 0x01;
    f[43] = (flags & 0x0C) == 0x04 ? 0xC0 : 0xE0;
    f[44] = static_cast<std::uint8_t>(pesLength >> 8);
    f[45] = static_cast<std::uint8_t>(pesLength);
    return f;
}

struct FixtureFrame {
    std::vector<std::uint8_t> bytes;
};

// Writes a closed .kvx from the layout: header, frames, index.
inline void WriteKvx(const QString& path, const std::vector<std::vector<std::uint8_t>>& frames,
                     std::uint8_t channel = 3, const char* name = "Cam") {
    std::vector<std::uint8_t> file(104, 0);
    file[0] = 'K';
    file[1] = 'V';
    file[2] = 'X';
    file[3] = 'R';
    file[4] = 7;
    file[6] = channel;
    for (int i = 0; name[i] != 0 && i < 16; ++i) {
        file[8 + i] = static_cast<std::uint8_t>(name[i]);
    }
    std::vector<std::uint8_t> index;
    std::uint8_t since = 0;
    for (const auto& f : frames) {
        std::vector<std::uint8_t> e(12, 0);
        Put32(e, 0, static_cast<std::uint32_t>(file.size()));
        Put32(e, 4, static_cast<std::uint32_t>(f.size()));
        e[8] = f[8];
        e[9] = f[9];
        since = (f[8] & 3) == 0 ? 0 : static_cast<std::uint8_t>(since + 1);
        e[10] = since;
        index.insert(index.end(), e.begin(), e.end());
        file.insert(file.end(), f.begin(), f.end());
    }
    Put32(file, 100, static_cast<std::uint32_t>(file.size()));
    file.insert(file.end(), index.begin(), index.end());
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline std::uint32_t U32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class NoticeSink : public QObject {
public:
    std::vector<livewnd::RecordFileTexts> files;
    std::vector<platform::WPARAM> tiles;

    bool event(QEvent* e) override {
        if (auto* n = platform::AsNotice(e)) {
            if (n->Message() == livewnd::WM_LIVE_RECORD_FILE) {
                auto v = n->TakeValue<livewnd::RecordFileTexts>();
                tiles.push_back(n->WParam());
                files.push_back(v ? v->value : livewnd::RecordFileTexts{});
            }
            return true;
        }
        return QObject::event(e);
    }

    // Delivers posted notices until count have arrived or 30 s passed.
    bool WaitFor(std::size_t count) {
        QDeadlineTimer deadline(30000);
        while (files.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QCoreApplication::processEvents();
        return files.size() == count;
    }
};

// Runs the layout checker over files; returns its exit status and output.
inline int RunChecker(const QStringList& files, QString* output) {
    const char* src = std::getenv("KX_SOURCE_DIR");
    const QString script = QString::fromLocal8Bit(src != nullptr ? src : "") +
                           QStringLiteral("/tests/livewnd_record/kvx_check.py");
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{script} + files);
    p.waitForFinished(60000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace rectest
