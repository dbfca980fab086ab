/*
 * Turns the stored setting into a Reading, then compares a typed password with it in the way its
 * form needs. Read picks the form from the text: an empty value leads to the default, the scheme
 * prefix to ReadHash, and anything else to ReadCipher. A Reading starts as Unusable and changes
 * form only once a usable password or hash has been read, so a rejected value ends as a refusal in
 * Verify. Nothing is cached here: each check asks the settings object again. Store writes just the
 * hash form.
 */
#include "common/CProgramPassword.h"

#include "platform/cp949.h"
#include "platform/settings.h"
#include "uictrl/CDes.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <string>

namespace {

const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kMostSaltBytes = 64;
constexpr int kHashBytes = 32;
// Characters of the earlier form per enciphered piece of 8 bytes.
constexpr int kPieceCharacters = 16;

// The stored value as Verify reads it.
struct Reading {
    CProgramPassword::Form form = CProgramPassword::Form::Unusable;
    QByteArray password;  // Default: UTF-8; Cipher: CP949, as the earlier programs kept it
    int iterations = 0;   // Hash
    QByteArray salt;
    QByteArray hash;
};

// The lengths are compared first because CRYPTO_memcmp reads a.size() bytes from both arrays. The
// time taken therefore depends on the length but not on where the contents differ.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() &&
           CRYPTO_memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size())) == 0;
}

// Returns an empty array when OpenSSL reports failure; callers must test for that before they
// compare or store the result.
QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return {};
    }
    return out;
}

std::optional<QByteArray> FromBase64(const QString& text) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

void ReadHash(const QString& stored, Reading* r) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // At most nine digits are let through, so the largest count, 999999999, fits an int and toInt
    // cannot overflow.
    if (parts.size() != 4 || parts[0] != kScheme || parts[1].isEmpty() || parts[1].size() > 9) {
        return;
    }
    // toInt would also accept a sign or surrounding spaces, so the characters are checked one by
    // one.
    for (const QChar c : parts[1]) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return;
        }
    }
    const int iterations = parts[1].toInt();
    const std::optional<QByteArray> salt = FromBase64(parts[2]);
    const std::optional<QByteArray> hash = FromBase64(parts[3]);
    // All checks come before the first write to r, so a value that fails one of them leaves the
    // form Unusable.
    if (iterations < CProgramPassword::kFewestIterations ||
        iterations > CProgramPassword::kMostIterations || !salt || salt->size() < kSaltBytes ||
        salt->size() > kMostSaltBytes || !hash || hash->size() != kHashBytes) {
        return;
    }
    r->form = CProgramPassword::Form::Hash;
    r->iterations = iterations;
    r->salt = *salt;
    r->hash = *hash;
}

// The earlier form: the first 16 characters deciphered, then the rest, if
// any; the password ends at the first zero byte.
void ReadCipher(const QString& stored, const QString& key, Reading* r) {
    const QByteArray text = platform::ToCp949(stored);
    const std::string keyBytes = platform::ToCp949(key).toStdString();
    const CDes des;
    std::string plain = des.StrCryption(keyBytes, text.left(kPieceCharacters).toStdString(), 0);
    if (text.size() > kPieceCharacters) {
        plain += des.StrCryption(keyBytes, text.mid(kPieceCharacters).toStdString(), 0);
    }
    // With no zero byte find returns npos, and substr then keeps the whole text.
    const QByteArray password = QByteArray::fromStdString(plain.substr(0, plain.find('\0')));
    if (!password.isEmpty()) {
        r->form = CProgramPassword::Form::Cipher;
        r->password = password;
    }
}

Reading Read(const platform::Settings& settings) {
    Reading r;
    const QString stored = settings.Password();
    if (stored.isEmpty()) {
        // A file that cannot be read has no value in it, stored or not: the
        // default would open the lock to anyone who knows it.
        if (!settings.ReadProblem().isEmpty()) {
            return r;
        }
        r.password = settings.DefaultPassword().toUtf8();
        if (!r.password.isEmpty()) {
            r.form = CProgramPassword::Form::Default;
        }
    } else if (stored.startsWith(kScheme + QLatin1Char('$'))) {
        ReadHash(stored, &r);
    } else {
        ReadCipher(stored, settings.CipherKey(), &r);
    }
    return r;
}

}  // namespace

CProgramPassword::CProgramPassword(platform::Settings& settings) : m_settings(settings) {}

CProgramPassword::Form CProgramPassword::StoredForm() const {
    return Read(m_settings).form;
}

bool CProgramPassword::Verify(const QString& typed) const {
    const QString lower = typed.toLower();
    const Reading r = Read(m_settings);
    switch (r.form) {
        case Form::Default:
            return SameBytes(lower.toUtf8(), r.password);
        case Form::Hash: {
            const QByteArray derived = Derive(lower.toUtf8(), r.salt, r.iterations);
            // A failed derivation is a mismatch, whatever the stored hash holds.
            return !derived.isEmpty() && SameBytes(derived, r.hash);
        }
        case Form::Cipher: {
            const QByteArray bytes = platform::ToCp949(lower);
            // A character CP949 cannot hold would be compared as '?'.
            return platform::FromCp949(bytes) == lower && SameBytes(bytes, r.password);
        }
        case Form::Unusable:
            break;
    }
    return false;
}

bool CProgramPassword::Store(const QString& password) {
    const QString lower = password.toLower();
    if (lower.size() < kMinimumLength) {
        return false;
    }
    // Hash takes its text as given, so the lower-casing that Verify counts on has to happen before
    // this call.
    const QString stored = Hash(lower);
    if (stored.isEmpty()) {
        return false;
    }
    m_settings.SetPassword(stored);
    // Reading the value back is what tells whether the setting took it.
    return m_settings.Password() == stored;
}

QString CProgramPassword::Hash(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        return {};
    }
    const QByteArray hash = Derive(password.toUtf8(), salt, iterations);
    if (hash.isEmpty()) {
        return {};
    }
    // Base64 has no '$', so the split in ReadHash finds exactly four parts. With the default count
    // the text is 13 + 1 + 6 + 1 + 24 + 1 + 44 = 90 characters. The count is stored beside the
    // hash, so a hash made with another count still verifies if that count lies within the
    // accepted range.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toBase64());
}
