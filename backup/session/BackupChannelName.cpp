/*
 * Reads a channel's name from the server's login data, as CP949 bytes or UTF-16 depending on model
 * and name kind, then shortens it and last replaces the characters unfit for file names.
 */
#include "backup/session/BackupChannelName.h"

#include "outside/Servoc/CInfoServer.h"
#include "platform/cp949.h"

#include <cstddef>
#include <iterator>

namespace {

constexpr std::size_t kNameBytes = 16;

QString Clean(const QString& name) {
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':' || u == '*' ||
                         u == '?' || u == '"' || u == '<' || u == '>' || u == '|';
        out.append(bad ? QChar('_') : c);
    }
    // A name of nothing but dots could be read as a folder reference, so ".." becomes "__".
    if (!out.isEmpty() && out.count(QChar('.')) == out.size()) {
        out.fill(QChar('_'));
    }
    return out;
}

}  // namespace

QString BackupChannelName(const CInfoServer& server, int index, unsigned model) {
    if (index < 0 || index >= 16) {
        return {};
    }
    const auto i = static_cast<std::size_t>(index);
    QString name;
    if (model == 0x8001 && server.m_byNameKind == 0) {
        // Narrow names: read within the field, whatever its terminator.
        name = platform::FromCp949Field(reinterpret_cast<const std::uint8_t*>(server.m_szChName[i]),
                                        sizeof server.m_szChName[i]);
    } else {
        const char16_t* wide = server.m_wszChName[i];
        qsizetype n = 0;
        // Bounded by the field's size, since a full field may have no terminator.
        while (n < static_cast<qsizetype>(std::size(server.m_wszChName[i])) && wide[n] != 0) {
            ++n;
        }
        name = QString::fromUtf16(wide, n);
    }
    // Cleaning swaps single characters for a one-byte underscore, so the result still fits after
    // the cut.
    return Clean(platform::FromCp949(platform::ToCp949Limited(name, kNameBytes)));
}
