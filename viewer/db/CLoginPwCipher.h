// Protection of the device passwords in ServerList.LoginPW.
//
// A value is sealed with AES-256-GCM under a random key that lives in a
// user-private key file (0600, in a 0700 folder) outside the database, with a
// fresh 12-byte nonce per value, and stored as "kxpw1:" + base64(nonce,
// ciphertext, tag). A value without that prefix was written in clear by an
// earlier installation and is taken as the password itself. The three
// programs share one key file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class CLoginPwCipher {
public:
    static constexpr const char* kPrefix = "kxpw1:";

    // Seals a password; nothing when the key file cannot be made or read.
    static std::optional<QString> Protect(const QString& strPlain);
    // The password of a stored value: sealed values are opened, others are
    // returned as they are. A sealed value that does not open (another key,
    // damaged text) gives the empty text.
    static QString Reveal(const QString& strStored);
    static bool IsProtected(const QString& strStored);

    // Default: <config>/Quellmar Ostvane/Kestrin-LoginPW.key beside the
    // programs' settings; KX_LOGINPW_KEY_FILE or SetKeyFilePath override it.
    static QString KeyFilePath();
    static void SetKeyFilePath(const QString& strPath);

private:
    static std::optional<QByteArray> Key();
};
