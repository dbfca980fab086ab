// QSettings as the reference reader of INI files. Within one program
// QSettings keeps what it parsed of a path and answers from that while the
// file's size and time stamp look unchanged, and what it wrote itself it
// never reads back at all; so each reference read goes through a copy of
// the file under a name not used before.
#pragma once

#include <QFile>
#include <QSettings>
#include <QString>

#include <atomic>
#include <memory>

inline std::unique_ptr<QSettings> ReferenceReader(const QString& path) {
    static std::atomic<int> copies{0};
    const QString copy = path + QStringLiteral(".reference%1").arg(copies++);
    QFile::remove(copy);
    if (QFile::exists(path)) {
        QFile::copy(path, copy);
    }
    return std::make_unique<QSettings>(copy, QSettings::IniFormat);
}
