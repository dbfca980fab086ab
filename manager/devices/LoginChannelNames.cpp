/*
 * Picks one of three name fields by model for each of sixteen slots and decodes it to a QString.
 * Empty names stay in the list, so index n is channel n + 1.
 */
#include "manager/devices/LoginChannelNames.h"

#include "manager/devices/ServerEntryCheck.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/cp949.h"

#include <cstdint>

namespace {

// Stops at the first zero unit or at size, so a field filled to its last unit needs no terminator.
QString WideName(const char16_t* units, std::size_t size) {
    std::size_t n = 0;
    while (n < size && units[n] != 0) {
        ++n;
    }
    return QString::fromUtf16(units, static_cast<qsizetype>(n));
}

QString Field(const char* bytes, std::size_t size) {
    return platform::FromCp949Field(reinterpret_cast<const std::uint8_t*>(bytes), size);
}

}  // namespace

QStringList LoginChannelNames(const CInfoServer& server) {
    const WORD model = server.String2Model();
    QStringList names;
    for (int n = 0; n < 16; ++n) {
        QString name;
        if (model == 0x8001 && server.m_byNameKind == 0) {
            name = Field(server.m_szChName[n], sizeof server.m_szChName[n]);
        } else if (model >= 0x8001 && model <= 0x8FFF) {
            name = LimitCp949(WideName(server.m_wszChName[n], 9), 16);
        } else {
            name = Field(server.m_szChNameEx[n], sizeof server.m_szChNameEx[n]);
        }
        // Blanked rather than left out, so this model also returns sixteen entries.
        if (model == 0x8003 && n >= 9) {
            name.clear();
        }
        names.push_back(name);
    }
    return names;
}
