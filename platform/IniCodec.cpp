/*
 * Turns QVariant values and key names into the bytes of an INI line and back, keeping no state
 * between calls. A value is written in two layers: ToText adds a type prefix where one is needed,
 * then EscapeText adds escapes and quotes, while EncodeValue handles lists. Reading undoes the
 * layers in the opposite order: Unescape resolves escapes and quotes and splits at unquoted
 * commas, then FromText or FromList looks at the '@' prefixes. Keys have their own percent coding.
 * A change to one direction needs the matching change in the other.
 */
#include "platform/IniCodec.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <cstdint>

namespace platform {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Gives -1 for anything but a hex digit, which the callers use as the end of a number. Callers
// holding a char cast it through unsigned char first, so that a byte above 0x7F does not turn into
// a negative number on the way.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// ASCII only, on purpose of the format: a letter such as U+00E9 fails here and EncodeKey writes it
// as %E9.
bool IsKeyCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-' || c == u'.';
}

// The escapes written as a backslash and one letter, both ways.
struct SimpleEscape {
    char letter;
    char16_t character;
};
constexpr SimpleEscape kSimpleEscapes[] = {
    {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'},  {'t', u'\t'},
    {'v', u'\v'}, {'"', u'"'},  {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'},
};

// Text with a type prefix whose characters stand for bytes (Latin-1), not
// for UTF-8 text.
bool HoldsBytes(const QString& text) {
    // Looks at the prefix alone. A plain string that begins like this comes out of ToText with a
    // doubled '@', as "@@ByteArray(", so it does not match and is still written as UTF-8.
    return text.startsWith(QLatin1String("@ByteArray(")) ||
           text.startsWith(QLatin1String("@Variant(")) ||
           text.startsWith(QLatin1String("@DateTime("));
}

// A value's text as read: the one text, or the items of a list.
struct Unescaped {
    QString text;
    // Filled only when isList is set; `text` then stays empty.
    QStringList items;
    bool isList = false;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Walks the bytes once, collecting one item in `current`. For the input "a, b" , c (quotes around
// the first item) the comma inside the quotes is plain text, the one outside ends the item, and
// the result is a list of "a, b" and "c".
Unescaped Unescape(QByteArrayView raw) {
    Unescaped out;
    const qsizetype n = raw.size();
    QString current;
    QByteArray plain;       // undecoded UTF-8 since the last escape, quote or comma
    bool inQuotes = false;  // between a pair of double quotes
    bool quoted = false;    // the current item had quotes: its blanks all count
    qsizetype keep = 0;     // characters of `current` that trailing trimming never takes
    // Bytes are decoded in runs because a UTF-8 character may span several of them: C3 A9 is one
    // character, but two invalid pieces if decoded byte by byte. It must run before anything else
    // is appended to `current`, or the order of the text would change.
    const auto flush = [&] {
        if (!plain.isEmpty()) {
            current += QString::fromUtf8(plain);
            plain.clear();
        }
    };
    const auto skipBlanks = [&](qsizetype i) {
        while (i < n && IsBlank(raw[i])) {
            ++i;
        }
        return i;
    };
    // Drops the blanks after an unquoted item but stops at `keep`. With a\t written as an escape
    // and followed by a space, `keep` is 2 after the escape, so the space goes and the tab stays.
    const auto trimEnd = [&] {
        flush();
        if (quoted) {
            return;
        }
        qsizetype end = current.size();
        while (end > keep && (current[end - 1] == u' ' || current[end - 1] == u'\t')) {
            --end;
        }
        current.truncate(end);
    };

    qsizetype i = skipBlanks(0);
    while (i < n) {
        const char c = raw[i];
        if (c == '\\') {
            flush();
            ++i;
            // A lone backslash at the very end adds nothing, but the blanks before it now count as
            // kept.
            if (i >= n) {
                keep = current.size();
                break;
            }
            const char e = raw[i++];
            bool simple = false;
            for (const SimpleEscape& s : kSimpleEscapes) {
                if (e == s.letter) {
                    current += QChar(s.character);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                // nothing more to do
            } else if (e == 'x') {
                if (i < n && HexValue(static_cast<unsigned char>(raw[i])) >= 0) {
                    std::uint16_t v = 0;
                    // Takes as many hex digits as follow, not just two, and keeps the low 16 bits:
                    // \x41 gives 'A', \x12345 gives U+2345. An \x with no digit after it adds
                    // nothing.
                    for (int h; i < n && (h = HexValue(static_cast<unsigned char>(raw[i]))) >= 0;
                         ++i) {
                        v = static_cast<std::uint16_t>(v * 16 + h);
                    }
                    current += QChar(v);
                }
            } else if (IsOctal(e)) {
                // The first digit is already consumed, so it seeds the number: \101 goes 1, 8, 65
                // and gives 'A'. \0 comes through here too.
                auto v = static_cast<std::uint16_t>(e - '0');
                for (; i < n && IsOctal(raw[i]); ++i) {
                    v = static_cast<std::uint16_t>(v * 8 + (raw[i] - '0'));
                }
                current += QChar(v);
            } else if (e == '\n' || e == '\r') {
                // A line continued on the next: the break, of any style, is dropped.
                if (i < n && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e) {
                    ++i;
                }
            }
            // Any other escaped character is dropped with its backslash.
            keep = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks after a closing quote are skipped, so "a" b reads as ab. Text may go on after
            // the quote and joins the same item.
            if (!inQuotes) {
                flush();
                i = skipBlanks(i);
                keep = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            // One unquoted comma is enough to make a list, even with nothing after it: a, reads as
            // the two items "a" and "". The per-item state is reset below so that quotes in one
            // item do not stop the trimming of the next.
            trimEnd();
            out.isList = true;
            out.items.append(current);
            current.clear();
            quoted = false;
            i = skipBlanks(i + 1);
            keep = 0;
        } else {
            plain += c;
            ++i;
        }
    }
    trimEnd();
    if (out.isList) {
        out.items.append(current);
    } else {
        out.text = current;
    }
    return out;
}

// Without typed items the result is a QStringList in which a leading "@@" has become '@'. The list
// "@@a", "@Size(1 2)" gives a QVariantList instead, holding the string "@a" and a QSize.
QVariant FromList(const QStringList& items) {
    QStringList texts = items;
    for (QString& item : texts) {
        if (!item.startsWith(QLatin1Char('@'))) {
            continue;
        }
        if (item.size() < 2 || item[1] != QLatin1Char('@')) {
            // One typed item makes the whole list a list of values.
            QVariantList values;
            // Reads from `items`, since earlier entries of `texts` may already have lost their
            // first '@' and would be taken for typed ones.
            for (const QString& original : items) {
                values.append(IniCodec::FromText(original));
            }
            return values;
        }
        item.remove(0, 1);
    }
    return texts;
}

// The numbers of "@Rect(1 2 3 4)" after the opening bracket at `open`.
QStringList Arguments(const QString& text, qsizetype open) {
    // The length leaves out the last character, so the caller must have checked for the closing
    // bracket. "@Rect(1 2 3 4)" has 14 characters and `open` is 5: 7 characters from position 6
    // are "1 2 3 4".
    return text.mid(open + 1, text.size() - open - 2).split(QLatin1Char(' '));
}

// Whether a streamed value (QDataStream, Qt 4 type numbers) is of a plain
// type of fixed size: a number, a character, a date or time, a geometry
// value or a colour. Others are not read from the file and the value stays
// the text that holds it: a container may hold values of any type and its
// stream names a count that is allocated before anything is checked, and
// texts and bytes never come as @Variant from QSettings anyway.
bool IsPlainStreamedType(const QByteArray& stream) {
    if (stream.size() < 4) {
        return false;
    }
    const auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(stream[i]));
    };
    // The stream begins with its type as a big-endian 32-bit number, so 00 00 00 13 is 19, a
    // rectangle. Fewer than four bytes cannot name a type and are refused above.
    const std::uint32_t type = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    constexpr std::uint32_t kColour = 67;
    return (type >= 1 && type <= 7) ||    // bool, integers, double, character
           (type >= 14 && type <= 16) ||  // date, time, date and time
           (type >= 19 && type <= 26) ||  // rectangles, sizes, lines, points
           type == kColour;
}

// Writes leading zeros as well, because DecodeKey expects exactly two or four digits. A space
// (0x20) with two digits gives "20".
void AppendHex(QByteArray& out, unsigned value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kUpperHex[(value >> shift) & 0xF];
    }
}

}  // namespace

// "my key/x" becomes my%20key\x. A real backslash is no key character and goes out as %5C, so a
// bare one in the file can only mean '/'. Characters beyond U+FFFF are written as two %U groups,
// one for each half of the surrogate pair.
QByteArray IniCodec::EncodeKey(const QString& key) {
    QByteArray out;
    out.reserve(key.size());
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if (IsKeyCharacter(c)) {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            AppendHex(out, c, 2);
        } else {
            out += "%U";
            AppendHex(out, c, 4);
        }
    }
    return out;
}

// Lenient towards hand-written keys: raw UTF-8 is accepted, and a '%' without enough hex digits
// stays an ordinary character. 'U' is not a hex digit, so %U cannot be confused with the two-digit
// form; %E4 gives 14 * 16 + 4 = 228, U+00E4.
QString IniCodec::DecodeKey(QByteArrayView raw) {
    const QString text = QString::fromUtf8(raw);
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c == u'\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < text.size()) {
            const bool wide = text[i + 1] == QLatin1Char('U');
            const qsizetype first = wide ? i + 2 : i + 1;
            const int digits = wide ? 4 : 2;
            if (first + digits <= text.size()) {
                unsigned v = 0;
                bool ok = true;
                for (qsizetype d = first; d < first + digits; ++d) {
                    const int h = HexValue(text[d].unicode());
                    ok = ok && h >= 0;
                    v = v * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
                }
                if (ok) {
                    out += QChar(static_cast<char16_t>(v));
                    i = first + digits;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

QString IniCodec::ToText(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::UnknownType:
            return QStringLiteral("@Invalid()");
        case QMetaType::QByteArray:
            // Latin-1 maps each byte to the character of the same number, so any bytes survive the
            // trip through QString.
            return QLatin1String("@ByteArray(") + QString::fromLatin1(value.toByteArray()) +
                   QLatin1Char(')');
        case QMetaType::QString:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Bool:
        case QMetaType::Float:
        case QMetaType::Double: {
            // Numbers and booleans carry no type prefix, so they come back from FromText as
            // strings: the integer 5 is read as "5".
            const QString text = value.toString();
            // Text with a null character is wrapped in @String(...). The wrapper also covers a
            // leading '@', so that needs no doubling here.
            if (text.contains(QChar::Null)) {
                return QLatin1String("@String(") + text + QLatin1Char(')');
            }
            return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
        }
        case QMetaType::QRect: {
            const QRect r = value.toRect();
            return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
        }
        case QMetaType::QSize: {
            const QSize s = value.toSize();
            return QString::asprintf("@Size(%d %d)", s.width(), s.height());
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QString::asprintf("@Point(%d %d)", p.x(), p.y());
        }
        default:
            break;
    }
    const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The prefix tells the reader which stream version to use. FromText must choose the same
        // pair, or the bytes would be read in the wrong layout.
        stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
    }
    return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes) +
           QLatin1Char(')');
}

QVariant IniCodec::FromText(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) {
        return text;
    }
    // A typed form has to end in ')'. Without it, as with an unknown name after the '@', the text
    // comes back unchanged. The numbers passed to sliced below are the lengths of the prefixes.
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray("))) {
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        }
        if (text.startsWith(QLatin1String("@String("))) {
            return QStringView(text).sliced(8).chopped(1).toString();
        }
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // The closing bracket stays on as a last byte; the stream reads just what the value
            // needs and leaves it.
            QByteArray bytes = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            if (!IsPlainStreamedType(bytes)) {
                return text;
            }
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant result;
            stream >> result;
            return result;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = Arguments(text, 5);
            // With the wrong number of arguments the text is returned as it stands. An argument
            // that is no number counts as 0, so "@Size(3 x)" gives 3 by 0.
            if (a.size() == 4) {
                return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
            }
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = Arguments(text, 5);
            if (a.size() == 2) {
                return QSize(a[0].toInt(), a[1].toInt());
            }
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = Arguments(text, 6);
            if (a.size() == 2) {
                return QPoint(a[0].toInt(), a[1].toInt());
            }
        } else if (text == QLatin1String("@Invalid()")) {
            return {};
        }
    }
    if (text.startsWith(QLatin1String("@@"))) {
        return text.sliced(1);
    }
    return text;
}

// Expects text from ToText, whose prefix decides how characters above 0x7F are written: as \x
// escapes for byte-holding types, as UTF-8 for the rest.
QByteArray IniCodec::EscapeText(const QString& text) {
    const bool asUtf8 = !HoldsBytes(text);
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    bool needsQuotes = false;
    // After \0 or \xNN a following hex digit would be read as part of the
    // number, so it is written as an escape too.
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u',' || c == u'=') {
            needsQuotes = true;
        }
        // The flag stays set, because the digit just written is itself an open-ended \x escape.
        // U+0001 followed by "ab" becomes \x1\x61\x62; a plain a after \x1 would read as U+001A.
        if (escapeHexDigit && HexValue(c) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        bool simple = false;
        for (const SimpleEscape& s : kSimpleEscapes) {
            // '?' and '\'' are read as escapes but written plain.
            if (c == s.character && s.letter != '?' && s.letter != '\'') {
                out += '\\';
                out += s.letter;
                simple = true;
                break;
            }
        }
        if (simple) {
            continue;
        }
        if (c == 0) {
            out += "\\0";
            escapeHexDigit = true;
        } else if (c <= 0x1F || (c >= 0x7F && !asUtf8)) {
            out += "\\x" + QByteArray::number(c, 16);
            escapeHexDigit = true;
        } else if (!asUtf8 || c < 0x80) {
            // What arrives here is ASCII in both modes, since byte-holding text at 0x7F and above
            // was escaped in the branch before.
            out += static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // Both halves of a surrogate pair are converted together, as neither half alone has a
            // UTF-8 form.
            out += QStringView(text).sliced(i, 2).toUtf8();
            ++i;
        } else {
            out += QStringView(text).sliced(i, 1).toUtf8();
        }
    }
    // Unescape trims outer blanks of unquoted text, so spaces at the ends need quotes. Tabs do
    // not: they are already written as \t, which trimming leaves alone.
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' '))) {
        out = '"' + out + '"';
    }
    return out;
}

// A QVariantList of one item takes the @Variant(...) route at the end, since without a comma it
// would look like a single value. A QStringList of one item is written as that item and reads back
// as a QString.
QByteArray IniCodec::EncodeValue(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::QStringList ||
        (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList items = value.toList();
        if (items.isEmpty()) {
            // Not an empty text: that would read as one item.
            return "@Invalid()";
        }
        QByteArray out;
        for (const QVariant& item : items) {
            if (!out.isEmpty()) {
                out += ", ";
            }
            out += EscapeText(ToText(item));
        }
        return out;
    }
    return EscapeText(ToText(value));
}

// Splitting has to come before the '@' prefixes are read, because the list form is known only from
// the unquoted commas.
QVariant IniCodec::DecodeValue(QByteArrayView raw) {
    const Unescaped u = Unescape(raw);
    return u.isList ? FromList(u.items) : FromText(u.text);
}

}  // namespace platform
