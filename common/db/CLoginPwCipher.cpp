/*
 * Seals and opens device passwords with AES-256-GCM. Protect and Reveal both take the key from
 * Key, which keeps it in memory for the current path and otherwise reads the key file, or makes
 * one when none exists. Path override, cached key and the path it came from are shared by all
 * threads under one mutex. Without a usable key Protect returns nothing and Reveal returns the
 * empty text, so a caller must check Protect before storing its result.
 */
#include "common/db/CLoginPwCipher.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>

#include "platform/private_file.h"

namespace {

// These lengths fix the stored layout of nonce, ciphertext and tag; changing the nonce or tag
// length would make values already stored impossible to open.
constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
// Binds a sealed value to its column, so it cannot be moved to another use.
constexpr char kAad[] = "Manzor.mdb ServerList.LoginPW";

// Guards the three variables below. It is not recursive, so a function holding it must not call
// KeyFilePath or SetKeyFilePath.
std::mutex g_mutex;
QString g_path;    // override; empty means the default
QByteArray g_key;  // cached key of g_keyPath
QString g_keyPath;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A key that another user could have read lets them open every stored
// password; one they could have replaced lets them plant passwords of their
// choosing. Either way it is not used.
std::optional<QByteArray> ReadKeyFile(const QString& path) {
    QByteArray key;
    const platform::PrivateFileState state = platform::ReadPrivateFile(path, kKeyLen + 1, &key);
    switch (state) {
        case platform::PrivateFileState::Private:
            break;
        case platform::PrivateFileState::NotAFile:
        case platform::PrivateFileState::OtherOwner:
        case platform::PrivateFileState::OpenToOthers:
            qWarning(
                "The key file for stored device passwords is refused: %s %s. No stored "
                "password is opened or sealed with it; it must be your own file that only "
                "you can read and write (mode 600).",
                qPrintable(path), qPrintable(platform::DescribePrivateFileState(state)));
            return std::nullopt;
        case platform::PrivateFileState::Missing:
        case platform::PrivateFileState::Failed:
            qWarning("The key file for stored device passwords is not usable: %s %s.",
                     qPrintable(path), qPrintable(platform::DescribePrivateFileState(state)));
            return std::nullopt;
    }
    // Only exactly 32 bytes count as a key, the length AES-256 takes. The read above is given 33,
    // one more than a key, so that an overlong file need not pass for a good one.
    if (key.size() != kKeyLen) {
        qWarning("The key file for stored device passwords is damaged: %s", qPrintable(path));
        return std::nullopt;
    }
    return key;
}

// Makes the folders, then the random key, then the file, so a failing random generator leaves no
// key file behind. The key returned is the one read back from disk, after the same checks as for
// an existing file.
std::optional<QByteArray> CreateKeyFile(const QString& path) {
    if (!platform::MakePrivateFolders(QFileInfo(path).absolutePath())) {
        qWarning("The folder of the key file for stored device passwords cannot be made: %s",
                 qPrintable(path));
        return std::nullopt;
    }
    QByteArray key(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyLen) != 1) {
        return std::nullopt;
    }
    // Two programs starting at once: the one that loses the race reads the
    // winner's key below, so both seal with the same key.
    if (platform::CreatePrivateFile(path, key) == platform::PrivateFileCreate::Failed) {
        qWarning("The key file for stored device passwords cannot be made: %s", qPrintable(path));
        return std::nullopt;
    }
    return ReadKeyFile(path);
}

}  // namespace

// The override wins over the environment variable, which wins over the default. The variable is
// read at every call, so a change to it takes effect at the next use of the key.
QString CLoginPwCipher::KeyFilePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_path.isEmpty()) {
        return g_path;
    }
    const QByteArray env = qgetenv("KX_LOGINPW_KEY_FILE");
    if (!env.isEmpty()) {
        return QFile::decodeName(env);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quellmar Ostvane/Kestrin-LoginPW.key");
}

void CLoginPwCipher::SetKeyFilePath(const QString& strPath) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_path = strPath;
    // The file is checked again at the next use, even at the same path.
    g_key.clear();
    g_keyPath.clear();
}

std::optional<QByteArray> CLoginPwCipher::Key() {
    // KeyFilePath takes g_mutex itself, so it must run before the lock below; the other order
    // would deadlock.
    const QString path = KeyFilePath();
    std::lock_guard<std::mutex> lock(g_mutex);
    // The cached key counts only for the path it was read from. On a hit the file is not looked at
    // again, so a key file changed on disk goes unnoticed until the path changes or SetKeyFilePath
    // is called.
    if (path == g_keyPath && g_key.size() == kKeyLen) {
        return g_key;
    }
    const platform::PrivateFileState state = platform::CheckPrivateFile(path, false);
    // A new key is made only when the file is missing. A refused or damaged file is left alone,
    // since replacing it would lose every password sealed with the old key.
    const std::optional<QByteArray> key =
        state == platform::PrivateFileState::Missing ? CreateKeyFile(path) : ReadKeyFile(path);
    // A failure is not remembered: the next call tries the file again.
    if (!key) {
        return std::nullopt;
    }
    g_key = *key;
    g_keyPath = path;
    return key;
}

// Looks at the prefix alone, so true does not mean that the value can be opened.
bool CLoginPwCipher::IsProtected(const QString& strStored) {
    return strStored.startsWith(QLatin1String(kPrefix));
}

std::optional<QString> CLoginPwCipher::Protect(const QString& strPlain) {
    const std::optional<QByteArray> key = Key();
    if (!key) {
        return std::nullopt;
    }
    const QByteArray plain = strPlain.toUtf8();
    // Sized in UTF-8 bytes, not characters. A password of 8 bytes gives 12 + 8 + 16 = 36 bytes,
    // which become 48 base64 characters, or 54 with the prefix.
    QByteArray out(kNonceLen + plain.size() + kTagLen, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // The nonce is drawn afresh for every call, because GCM loses its protection when a nonce
    // repeats under one key. The same password therefore gives a different stored text each time.
    if (RAND_bytes(nonce, kNonceLen) != 1) {
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    auto* ct = nonce + kNonceLen;
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad);
    // The order matters: cipher, nonce length, then key and nonce, then the column text, then the
    // password. The column text is passed with no output buffer, so it is authenticated but not
    // stored. GCM ciphertext is as long as its input, which puts the tag at ct + plain.size(), and
    // the tag exists only after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key->constData()), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad, sizeof(kAad) - 1) == 1 &&
        EVP_EncryptUpdate(ctx.get(), ct, &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), ct + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, ct + plain.size()) == 1;
    if (!ok) {
        return std::nullopt;
    }
    return QLatin1String(kPrefix) + QString::fromLatin1(out.toBase64());
}

QString CLoginPwCipher::Reveal(const QString& strStored) {
    if (!IsProtected(strStored)) {
        return strStored;
    }
    const QByteArray raw =
        QByteArray::fromBase64(strStored.mid(static_cast<int>(qstrlen(kPrefix))).toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> key = Key();
    // Text that is not valid base64 decodes to an empty array and is caught here too. The minimum
    // of 28 bytes, a sealed empty password, keeps ctLen below from going negative.
    if (!key || raw.size() < kNonceLen + kTagLen) {
        qWarning("A stored device password could not be opened.");
        return {};
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    const int ctLen = static_cast<int>(raw.size()) - kNonceLen - kTagLen;
    const unsigned char* ct = nonce + kNonceLen;
    QByteArray tag = raw.right(kTagLen);
    // The spare byte keeps the buffer from being empty when the password is; truncate removes it
    // at the end.
    QByteArray plain(ctLen + 1, '\0');
    auto* pt = reinterpret_cast<unsigned char*>(plain.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad);
    // Mirrors the steps in Protect. The column text must be the same bytes, without the
    // terminating zero, or the tag will not match.
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key->constData()), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad, sizeof(kAad) - 1) == 1 &&
        EVP_DecryptUpdate(ctx.get(), pt, &len, ct, ctLen) == 1;
    // Kept now because the final step overwrites len.
    total = len;
    // The final step compares the tag, so bytes already in plain are unverified until it succeeds
    // and must not be returned before that.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), pt + total, &len) == 1;
    if (!ok) {
        qWarning("A stored device password could not be opened.");
        return {};
    }
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
