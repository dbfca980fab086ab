// Stored LoginPW texts come from a file that other programs and users can
// write: opening any text must neither crash nor read outside its buffers.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "common/db/CLoginPwCipher.h"
#include "fuzz/quiet_qt.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input that does not open is reported; millions of them are expected.
    kxfuzz::QuietQtMessages();
    CLoginPwCipher::SetKeyFilePath(QDir::tempPath() +
                                   QStringLiteral("/kx_loginpw_fuzz/loginpw.key"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Half the inputs carry the sealed-value prefix so the opening path runs.
    const QString text = (size > 0 && (data[0] & 1)) ? QLatin1String(CLoginPwCipher::kPrefix) +
                                                           QString::fromLatin1(bytes.mid(1))
                                                     : QString::fromUtf8(bytes);
    const QString plain = CLoginPwCipher::Reveal(text);
    if (!CLoginPwCipher::IsProtected(text) && plain != text) {
        __builtin_trap();
    }
    return 0;
}
