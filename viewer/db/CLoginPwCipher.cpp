/*
 * Seals device passwords with AES-256-GCM under a key kept in a file, and opens them again.
 * Protect and Reveal both get the key from Key, which reads the file, creates it if nothing is
 * there, and caches the result by path. A sealed value is kPrefix followed by the Base64 of nonce,
 * ciphertext and tag, and the prefix is what tells it from plain text. The path override and the
 * cached key are shared by all threads under one mutex. Failures come back as an empty optional or
 * an empty string, not as exceptions.
 */
#include "viewer/db/CLoginPwCipher.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
// Binds a sealed value to its column, so it cannot be moved to another use.
constexpr char kAad[] = "Manzor.mdb ServerList.LoginPW";

// Guards the three variables below. It is not recursive, so a function holding it must not call
// another one that locks it.
std::mutex g_mutex;
QString g_path;    // override; empty means the default
QByteArray g_key;  // cached key of g_keyPath
QString g_keyPath;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<QByteArray> ReadKeyFile(const QByteArray& path) {
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    // One byte more than a key is asked for, so that a file that is too long reads as 33 bytes and
    // is refused like one that is too short.
    QByteArray key(kKeyLen + 1, '\0');
    const ssize_t n = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (n != kKeyLen) {
        return std::nullopt;
    }
    key.truncate(kKeyLen);
    return key;
}

// Writes a new key to a private temporary file and links it into place, so
// two programs starting at once end up with the same key.
std::optional<QByteArray> CreateKeyFile(const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        return std::nullopt;
    }
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    QByteArray key(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyLen) != 1) {
        return std::nullopt;
    }
    QByteArray tmp = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    // mkstemp replaces the X characters in tmp with the name it chose, which the link and unlink
    // below rely on.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        return std::nullopt;
    }
    ::fchmod(fd, 0600);
    // The key must be complete and flushed before it gets its final name, or another program could
    // read a partial key.
    const bool written = ::write(fd, key.constData(), kKeyLen) == kKeyLen && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray target = QFile::encodeName(path);
    // link never replaces an existing file, unlike rename. EEXIST means another program placed its
    // key first, which counts as success.
    const bool linked =
        written && (::link(tmp.constData(), target.constData()) == 0 || errno == EEXIST);
    ::unlink(tmp.constData());
    if (!linked) {
        return std::nullopt;
    }
    // Read back from the final name rather than returned from memory, because the file may hold
    // the other program's key.
    return ReadKeyFile(target);
}

}  // namespace

// The override comes first, then the environment variable, then the user's configuration folder.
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
}

std::optional<QByteArray> CLoginPwCipher::Key() {
    // Fetched before the lock is taken, since KeyFilePath locks the same mutex and would deadlock
    // under it.
    const QString path = KeyFilePath();
    std::lock_guard<std::mutex> lock(g_mutex);
    // Comparing the path makes a new override take effect at the next call, without clearing the
    // cache.
    if (path == g_keyPath && g_key.size() == kKeyLen) {
        return g_key;
    }
    std::optional<QByteArray> key = ReadKeyFile(QFile::encodeName(path));
    // A key is created only where no file exists. One that is unreadable or of the wrong length is
    // left alone, because a new key could not open the values sealed with the old one.
    if (!key && !QFileInfo::exists(path)) {
        key = CreateKeyFile(path);
    }
    if (!key) {
        qWarning("The key file for stored device passwords is not usable: %s", qPrintable(path));
        return std::nullopt;
    }
    g_key = *key;
    g_keyPath = path;
    return key;
}

bool CLoginPwCipher::IsProtected(const QString& strStored) {
    return strStored.startsWith(QLatin1String(kPrefix));
}

std::optional<QString> CLoginPwCipher::Protect(const QString& strPlain) {
    const std::optional<QByteArray> key = Key();
    if (!key) {
        return std::nullopt;
    }
    const QByteArray plain = strPlain.toUtf8();
    // The sizes add up without padding, as GCM ciphertext is as long as its plain text: a 5-byte
    // password takes 12 + 5 + 16 = 33 bytes, or 44 Base64 characters.
    QByteArray out(kNonceLen + plain.size() + kTagLen, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // Each value needs a fresh nonce, since repeating one under the same key breaks GCM. It also
    // makes equal passwords give different stored texts.
    if (RAND_bytes(nonce, kNonceLen) != 1) {
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    auto* ct = nonce + kNonceLen;
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad);
    // The order matters: cipher, nonce length, key and nonce, associated data, text, and the tag
    // only after the final step. The first failure skips the rest.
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
    // Text without the prefix is taken as a plain password and returned unchanged, even when no
    // key is available.
    if (!IsProtected(strStored)) {
        return strStored;
    }
    const QByteArray raw =
        QByteArray::fromBase64(strStored.mid(static_cast<int>(qstrlen(kPrefix))).toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> key = Key();
    // Invalid Base64 decodes to nothing and so fails here too. The least valid size is 28 bytes,
    // an empty password's nonce and tag.
    if (!key || raw.size() < kNonceLen + kTagLen) {
        qWarning("A stored device password could not be opened.");
        return {};
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    const int ctLen = static_cast<int>(raw.size()) - kNonceLen - kTagLen;
    const unsigned char* ct = nonce + kNonceLen;
    QByteArray tag = raw.right(kTagLen);
    // The extra byte keeps the buffer from being empty when the password is.
    QByteArray plain(ctLen + 1, '\0');
    auto* pt = reinterpret_cast<unsigned char*>(plain.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int total = 0;
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad);
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key->constData()), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad, sizeof(kAad) - 1) == 1 &&
        EVP_DecryptUpdate(ctx.get(), pt, &len, ct, ctLen) == 1;
    // Saved now because the final call overwrites len.
    total = len;
    // The final step checks the tag, so a wrong key, a changed byte or a different kAad fails
    // here. Until it succeeds the decrypted bytes are unverified and must not be returned.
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
