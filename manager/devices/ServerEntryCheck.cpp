/*
 * Checks what the server dialogs collected and measures text in CP949 bytes. The two entry checks
 * stop at the first failure, so the order of their tests decides which text number is returned.
 * CheckServerEntry also rewrites its entry, which matters to ConnectionChanged: a lower-case MAC
 * would differ from the same MAC stored in upper case.
 */
#include "manager/devices/ServerEntryCheck.h"

#include "outside/Servoc/CInfoServer.h"
#include "platform/cp949.h"

bool IsUsableMac(const QString& mac) {
    return !mac.isEmpty() && mac != QLatin1String(kUnknownMac) && mac.size() == 17;
}

bool HasForbiddenNameChar(const QString& name) {
    for (QChar c : name) {
        switch (c.unicode()) {
            case u'\\':
            case u'/':
            case u':':
            case u'*':
            case u'?':
            case u'<':
            case u'>':
            case u'|':
            case u'"':
                return true;
            default:
                break;
        }
    }
    return false;
}

// Lower-case letters fail here, so the text has to be upper-cased first, as CheckServerEntry does.
bool IsMacText(const QString& mac) {
    if (mac.size() != 17) {
        return false;
    }
    for (QChar c : mac) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || u == u':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

int CheckServerEntry(ServerEntry& entry) {
    // Done before the first return, so the caller's entry holds the normalised MAC even when a
    // check fails.
    entry.mac = entry.mac.isEmpty() ? QString::fromLatin1(kUnknownMac) : entry.mac.toUpper();
    if (!entry.hasGroup) {
        return 172;
    }
    if (entry.name.isEmpty()) {
        return 173;
    }
    if (HasForbiddenNameChar(entry.name)) {
        return 174;
    }
    if (entry.loginPw.isEmpty()) {
        return 198;
    }
    if (entry.ipType == 0) {
        if (entry.ip.isEmpty()) {
            return 175;
        }
        entry.swrUse = 0;
    } else {
        // The all-zero MAC is well formed and would pass IsMacText, so it is tested first; an
        // empty field, already replaced by it, gives 201 too.
        if (entry.mac == QLatin1String(kUnknownMac)) {
            return 201;
        }
        if (!IsMacText(entry.mac)) {
            return 176;
        }
    }
    return 0;
}

int CheckVirtualEntry(bool hasGroup, const QString& name, bool anyChannel) {
    if (!hasGroup) {
        return 172;
    }
    if (name.isEmpty()) {
        return 173;
    }
    if (HasForbiddenNameChar(name)) {
        return 174;
    }
    if (!anyChannel) {
        return 209;
    }
    return 0;
}

bool ConnectionChanged(const CInfoServer& server, const ServerEntry& entry) {
    return server.m_byIPType != entry.ipType || server.m_strIP != entry.ip ||
           server.m_strMAC != entry.mac || server.m_nPort != entry.port ||
           server.m_strLoginID != entry.loginId || server.m_strLoginPW != entry.loginPw ||
           server.m_bySWRUse != entry.swrUse;
}

// The result is a prefix of the text: the loop ends at the first character that does not fit, even
// if a later one would. With a limit of 3 and two two-byte characters, the first uses 2, the
// second would make 4, and one character is returned.
QString LimitCp949(const QString& text, int maxBytes) {
    if (maxBytes <= 0) {
        return QString();
    }
    // Counted character by character, so the text keeps its own characters
    // (one CP949 cannot hold counts as the one '?' it would be sent as).
    int used = 0;
    int end = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is measured and kept as one character, so the cut cannot fall between
        // its halves.
        const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int bytes = static_cast<int>(platform::ToCp949(text.mid(i, len)).size());
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        i += len;
        end = i;
    }
    return text.left(end);
}
