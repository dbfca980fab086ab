// The text of keys and values in the INI files that QSettings writes
// (QSettings::IniFormat, Qt 6), so that a file written by an earlier build,
// or by a user with any text editor, reads as it did there, and a file we
// write still reads in an earlier build.
//
// Keys: '/' is written as '\', and every character but ASCII letters,
// digits, '_', '-' and '.' as %XX (up to U+00FF) or %UXXXX.
// Values: UTF-8 text with C-style escapes (\n, \t, \", \\, \xNN, \0,
// octal), put in double quotes when it holds ';', ',' or '=' or starts or
// ends with a space; an unquoted ',' separates the items of a list. Text
// starting with '@' names a type: @ByteArray(...), @String(...),
// @Variant(...) (a QDataStream of the value), @DateTime(...), @Rect(x y w
// h), @Size(w h), @Point(x y), @Invalid(); "@@" stands for a text that
// starts with '@'. Of @Variant(...) only plain types of fixed size are read
// (numbers, dates, geometry, colours); any other stays the text as written.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace platform {

class IniCodec {
public:
    static QByteArray EncodeKey(const QString& key);
    static QString DecodeKey(QByteArrayView raw);

    // `value` as it stands after the '=' of its line. A QStringList, and a
    // QVariantList of other than one item, is written as a list.
    static QByteArray EncodeValue(const QVariant& value);
    // The text after the '=' (up to the end of the line) as QSettings reads
    // it: a QString, a QStringList for a list, a QByteArray, a QVariantList,
    // an invalid QVariant for @Invalid(), or the typed value of @Variant(...).
    static QVariant DecodeValue(QByteArrayView raw);

    // The two steps of a value, apart: the typed value as text ("@@x",
    // "@ByteArray(...)") and that text with escapes and quotes.
    static QString ToText(const QVariant& value);
    static QVariant FromText(const QString& text);
    static QByteArray EscapeText(const QString& text);
};

}  // namespace platform
