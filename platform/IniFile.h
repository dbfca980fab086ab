// An INI file (IniDocument) kept current by its contents: each Refresh
// reads the file's bytes and parses them again when they differ from the
// bytes parsed last, so an edit by another program is seen whatever its
// size and time stamp, without an event loop. The files are small; one far
// larger than any real one (kMaxBytes) is refused rather than cut.
//
// A change is a read-modify-write under an exclusive lock on
// "<file>.lock": the file as it is at that moment is read, the one value is
// changed, and a new file (mode 0600) is renamed over the old one. Programs
// changing values at once thus lose none of them, and a reader sees the
// file before or after a change, never half of it.
//
// Not thread-safe: one thread at a time per object (Settings locks).
#pragma once

#include "platform/IniDocument.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform {

class IniFile {
public:
    // The largest file read; a bigger one reads as unreadable. A real file
    // holds a few kilobytes.
    static constexpr qint64 kMaxBytes = 16 << 20;

    explicit IniFile(const QString& path);

    const QString& FileName() const { return m_path; }

    // Brings Document() up to the file. A missing file reads as empty; false
    // when the file cannot be read, and Document() is then empty too.
    bool Refresh();
    const IniDocument& Document() const { return m_document; }
    // Why the last Refresh failed ("" after one that succeeded), in words
    // for a message: "Permission denied", "it is larger than 16 MiB", ...
    const QString& ReadError() const { return m_readError; }

    // IniDocument::Set and Remove on the file. The folder must exist. False
    // when the file was not changed as asked (lock, read or write failed).
    bool Set(const QString& group, const QString& key, const QVariant& value);
    bool Remove(const QString& group, const QString& key);

private:
    bool Change(const std::function<bool(IniDocument&)>& change);
    bool Replace(const QByteArray& text) const;

    QString m_path;
    IniDocument m_document;
    QString m_readError;
};

}  // namespace platform
