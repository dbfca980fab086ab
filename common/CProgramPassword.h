// The program password: the viewer asks for it to unlock, the manager at
// its start, and the manager's password dialog changes it. It lives in the
// settings value "Password", which Verify reads in any of these forms:
//
//  - "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base64:
//    PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes. Store writes this.
//  - the earlier cipher form: CDes::StrCryption text under the CipherKey
//    setting, 16 characters per 8 bytes of the password (16 or 32 in all).
//    It still unlocks, and is gone once the password is next stored.
//  - absent or empty: the DefaultPassword setting, but only from a settings
//    file that could be read: an unreadable file matches nothing.
//
// Passwords are kept lower-cased and what is typed is lower-cased before it
// is compared, so the case of the typing never matters.
//
// A stored value that yields no password (a cipher form that deciphers to
// nothing, a hash that cannot be read, an empty default) matches nothing:
// the lock stays shut rather than opening to an empty entry.
#pragma once

#include <QString>

namespace platform {
class Settings;
}

class CProgramPassword {
public:
    // The shortest password the password dialog accepts and Store stores.
    static constexpr int kMinimumLength = 5;
    // PBKDF2 rounds of a new hash; fewer than kFewestIterations or more than
    // kMostIterations in a stored hash make it unreadable.
    static constexpr int kIterations = 600000;
    static constexpr int kFewestIterations = 100000;
    static constexpr int kMostIterations = 10000000;

    enum class Form {
        Default,  // nothing stored: the default password
        Hash,
        Cipher,    // the earlier form
        Unusable,  // matches nothing
    };

    explicit CProgramPassword(platform::Settings& settings);

    // True when `typed`, lower-cased, is the program password.
    bool Verify(const QString& typed) const;
    // Stores `password`, lower-cased, as a new salted hash, replacing any
    // earlier form. False when it is shorter than kMinimumLength or could
    // not be stored.
    bool Store(const QString& password);
    // The form of the stored value, as Verify would read it.
    Form StoredForm() const;

    // The stored text for `password` (taken as given) with a new random
    // salt; empty when no random salt could be had.
    static QString Hash(const QString& password, int iterations = kIterations);

private:
    platform::Settings& m_settings;
};
