/*
 * Keeps issued tokens in a map from token text to issue time, and says yes once for each of them.
 * On the launcher's side, Issue adds an entry and HandleFrame turns an incoming window message
 * into a Confirm call, which erases the entry it matches. On the started program's side,
 * TakeFromEnvironment supplies the token that AskLauncher sends back. Both sides must agree on
 * kConfirmDwData and on an answer of 1 meaning yes.
 */
#include "common/CLaunchToken.h"

#include "platform/window_link.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdlib>

CLaunchToken::CLaunchToken(Clock clock) : m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] { return std::chrono::steady_clock::now(); };
    }
}

QString CLaunchToken::Issue() {
    unsigned char bytes[kTokenLength / 2];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return {};
    }
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
    OPENSSL_cleanse(bytes, sizeof bytes);
    const auto now = m_clock();
    Forget(now);
    m_issued[token] = now;
    return token;
}

void CLaunchToken::Forget(std::chrono::steady_clock::time_point now) {
    // An entry exactly 60 seconds old is still kept; an older one is erased. erase returns the
    // next iterator, so the loop advances by hand.
    for (auto it = m_issued.begin(); it != m_issued.end();) {
        if (now - it->second > kLifetime) {
            it = m_issued.erase(it);
        } else {
            ++it;
        }
    }
}

bool CLaunchToken::Confirm(const QString& token) {
    const auto now = m_clock();
    Forget(now);
    // The comparison below reads 64 bytes from both sides, so any other length has to be turned
    // away first.
    if (token.size() != kTokenLength) {
        return false;
    }
    // Compared in constant time against every issued token, so the answer's
    // timing tells nothing about how much of a guess was right.
    const QByteArray given = token.toLatin1();
    auto found = m_issued.end();
    for (auto it = m_issued.begin(); it != m_issued.end(); ++it) {
        const QByteArray held = it->first.toLatin1();
        if (CRYPTO_memcmp(held.constData(), given.constData(),
                          static_cast<std::size_t>(kTokenLength)) == 0) {
            found = it;
        }
    }
    if (found == m_issued.end()) {
        return false;
    }
    m_issued.erase(found);
    return true;
}

bool CLaunchToken::HandleFrame(const platform::WindowFrame& frame, std::uint32_t* answer) {
    if (frame.dwData != kConfirmDwData) {
        return false;
    }
    *answer = Confirm(QString::fromLatin1(frame.data)) ? 1 : 0;
    return true;
}

bool CLaunchToken::AskLauncher(const QString& launcherTitle, const QString& token, int timeoutMs) {
    if (token.isEmpty()) {
        return false;
    }
    const platform::WindowLinkReply reply =
        platform::SendWindowCopyData(launcherTitle, 0, kConfirmDwData, token.toLatin1(), timeoutMs);
    return reply.Handled() && reply.result == 1;
}

QString CLaunchToken::TakeFromEnvironment() {
    const char* value = std::getenv(kEnvironmentName);
    // Copied before unsetenv, which may invalidate the pointer getenv returned.
    const QString token = value != nullptr ? QString::fromLatin1(value) : QString();
    ::unsetenv(kEnvironmentName);
    return token;
}
