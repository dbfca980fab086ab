// Protection of the device passwords in ServerList.LoginPW.
//
// A value is sealed with AES-256-GCM under a random key that lives in a
// user-private key file (0600; folders made for it are 0700, folders that
// exist keep their mode) outside the database, with a fresh 12-byte nonce per
// value, and stored as "kxpw1:" + base64(nonce, ciphertext, tag). A value
// without that prefix was written in clear by an earlier installation and is
// taken as the password itself. The three programs share one key file. A key
// file that belongs to another user or that group or other users may read or
// write is refused: nothing is opened or sealed with a key others could have
// read or replaced.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CLoginPwCipher {
public:
    static constexpr const char* kPrefix = "kxpw1:";

    // Seals a password; nothing when the key file cannot be made, read, or is
    // refused.
    static std::optional<QString> Protect(const QString& strPlain);
    // The password of a stored value: sealed values are opened, others are
    // returned as they are. A sealed value that does not open (another key,
    // damaged text, a refused key file) gives the empty text.
    static QString Reveal(const QString& strStored);
    static bool IsProtected(const QString& strStored);

    // Default: <config>/Quellmar Ostvane/Kestrin-LoginPW.key beside the
    // programs' settings; KX_LOGINPW_KEY_FILE or SetKeyFilePath override it.
    // Setting the path makes the next use read and check the file again.
    static QString KeyFilePath();
    static void SetKeyFilePath(const QString& strPath);

private:
    static std::optional<QByteArray> Key();
};
