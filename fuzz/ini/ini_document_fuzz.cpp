// The settings file is written by other programs and by hand: any text must
// parse without a crash or a read outside its buffer, and a change made to
// it must read back as made, with every other value as it was.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "fuzz/quiet_qt.h"
#include "platform/IniCodec.h"
#include "platform/IniDocument.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kxfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the change and its value's text comes from the
    // input's last bytes, so that change and file vary together.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int choice = size > 0 ? data[0] % 4 : 0;
    const QString group = QStringLiteral("Config");
    const QString key = choice == 3 ? QStringLiteral("configkey") : QStringLiteral("Password");
    const QVariant value = QString::fromUtf8(bytes.right(12));

    platform::IniDocument document(bytes);
    QMap<QString, QVariant> others = document.Values();
    for (auto it = others.begin(); it != others.end();) {
        const bool same =
            it.key().compare(group + QLatin1Char('/') + key, Qt::CaseInsensitive) == 0;
        it = same ? others.erase(it) : std::next(it);
    }
    const bool changed =
        choice == 1 ? document.Remove(group, key) : document.Set(group, key, value);
    if (!changed) {
        return 0;  // nothing readable could be made: the document is as it was
    }
    const platform::IniDocument again(document.Text());
    if (again.Values() != document.Values()) {
        __builtin_trap();
    }
    const std::optional<QVariant> now = document.Value(group, key);
    if (choice == 1
            ? now.has_value()
            : now != platform::IniCodec::DecodeValue(platform::IniCodec::EncodeValue(value))) {
        __builtin_trap();
    }
    QMap<QString, QVariant> after = document.Values();
    for (auto it = after.begin(); it != after.end();) {
        const bool same =
            it.key().compare(group + QLatin1Char('/') + key, Qt::CaseInsensitive) == 0;
        it = same ? after.erase(it) : std::next(it);
    }
    if (after != others) {
        __builtin_trap();
    }
    return 0;
}
