// Black-box looks at JPEG files through the system's own tools.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace jpegtest {

inline QString Run(const QString& program, const QStringList& args, QByteArray* raw = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    if (raw != nullptr) {
        *raw = out;
    }
    return QString::fromUtf8(out).trimmed();
}

// "<width> <height> <quality> <colorspace>" as ImageMagick reads the file.
inline QString Identify(const QString& path) {
    return Run(QStringLiteral("identify"),
               {QStringLiteral("-format"), QStringLiteral("%w %h %Q %[colorspace]"), path});
}

// True when the file's frame header is baseline (SOF0) and not progressive.
inline bool IsBaseline(const QByteArray& jpeg) {
    return jpeg.contains(QByteArray("\xFF\xC0", 2)) && !jpeg.contains(QByteArray("\xFF\xC2", 2));
}

struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> data;
};

// Decodes with djpeg into PNM (P6 or P5).
inline Pixels Decode(const QString& path) {
    QByteArray raw;
    Run(QStringLiteral("djpeg"), {QStringLiteral("-pnm"), path}, &raw);
    Pixels px;
    int fields[3] = {0, 0, 0};
    qsizetype at = 2;
    for (int f = 0; f < 3 && at < raw.size(); ++f) {
        while (at < raw.size() && (raw[at] == ' ' || raw[at] == '\n')) {
            ++at;
        }
        while (at < raw.size() && raw[at] >= '0' && raw[at] <= '9') {
            fields[f] = fields[f] * 10 + (raw[at] - '0');
            ++at;
        }
    }
    ++at;
    px.width = fields[0];
    px.height = fields[1];
    px.channels = raw.startsWith("P6") ? 3 : 1;
    px.data.assign(raw.begin() + at, raw.end());
    return px;
}

}  // namespace jpegtest
