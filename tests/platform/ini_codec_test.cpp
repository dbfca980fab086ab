// The INI text of keys and values against QSettings itself: what QSettings
// writes we write byte for byte, and what either of us writes the other
// reads back the same.
#include "platform/IniCodec.h"
#include "platform/IniDocument.h"

#include "platform/ini_reference.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <random>

namespace {

using platform::IniCodec;
using platform::IniDocument;

// Uses EXPECT because the function returns a value; a file that does not open is reported with its
// path and the test goes on.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Truncating lets one path serve many texts in turn, with no rest of a longer one left behind. The
// file is closed on return, so a reader opened afterwards finds all the bytes.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The line of `key` in section [Config] of a file QSettings wrote.
QByteArray LineOf(const QByteArray& file, const QByteArray& key) {
    // Splitting at newlines is enough because a newline inside a value is written as an escape.
    // The key must be given in its encoded form, and the '=' keeps At from matching the line of
    // AtAt.
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith(key + '=')) {
            return line;
        }
    }
    return {};
}

// The key is UTF-8, as Ключ among the samples needs, so it goes through QString::fromUtf8 before
// use.
struct Sample {
    const char* key;
    QVariant value;
};

// Texts with every character class the format treats apart, and the types
// the settings and older builds stored.
std::vector<Sample> Samples() {
    // The Control literal is split because a hex escape in C++ takes in every hex digit that
    // follows. The INI format has the same trap: the 1 after U+0001 and the f after U+001F must
    // themselves be escaped, or a reader would take them into the number. Nul and Bytes carry
    // explicit lengths, since they contain zeros that would otherwise end them.
    return {
        {"Korean", QStringLiteral("연결중... 사용자 확인중")},
        {"Commas", QStringLiteral("a, b,c")},
        {"Quotes", QStringLiteral("say \"hi\" 'there'")},
        {"Backslashes", QStringLiteral("C:\\Record\\서버 1\\")},
        {"Semicolons", QStringLiteral("a;b ; c")},
        {"Equals", QStringLiteral("a=b")},
        {"Spaces", QStringLiteral("  leading and trailing  ")},
        {"Tabs", QStringLiteral("\ttab\t")},
        {"Mixed", QStringLiteral(" 연결, \"실패\"; \\x41 =  ")},
        {"Control", QString::fromUtf16(u"\x01"
                                       u"1\n2\r3\x7f\x1f"
                                       u"f")},
        {"Nul", QString::fromUtf16(u"a\0"
                                   u"b1",
                                   4)},
        {"At", QStringLiteral("@ByteArray(not bytes)")},
        {"AtAt", QStringLiteral("@@x")},
        {"Emoji", QStringLiteral("😀 é ü ß")},
        {"Empty", QString()},
        {"Question", QStringLiteral("what?")},
        {"Int", 5},
        {"Negative", -7},
        {"Dword", static_cast<qulonglong>(4294967295u)},
        {"Bytes", QByteArray("\x00\x01\xFFz\x80\"\\,", 8)},
        {"List", QStringList{QStringLiteral("a"), QStringLiteral("b, c"), QStringLiteral(" d")}},
        {"EmptyList", QStringList{}},
        {"Rect", QRect(1, -2, 3, 4)},
        {"Colour", QColor(1, 2, 3)},
        {"Date", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC)},
        {"Key With Space", QStringLiteral("x")},
        {"Ключ", QStringLiteral("y")},
        {"100%", QStringLiteral("z")},
    };
}

TEST(IniCodec, WritesWhatQSettingsWritesAndReadsItBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("q.ini"));
    {
        // QSettings writes its changes out at the latest in its destructor, so the file is
        // complete only once this scope has ended.
        QSettings q(path, QSettings::IniFormat);
        q.beginGroup(QStringLiteral("Config"));
        for (const Sample& s : Samples()) {
            q.setValue(QString::fromUtf8(s.key), s.value);
        }
    }
    const QByteArray file = ReadBytes(path);
    const IniDocument document(file);
    const std::unique_ptr<QSettings> q = ReferenceReader(path);
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.key);
        const QString key = QString::fromUtf8(s.key);
        const QByteArray ours = IniCodec::EncodeKey(key) + '=' + IniCodec::EncodeValue(s.value);
        // A wrongly encoded key fails here as well, because LineOf then finds no line and returns
        // nothing. Comparing single lines leaves the order of the keys out of the question.
        EXPECT_EQ(ours, LineOf(file, IniCodec::EncodeKey(key)));
        const QVariant theirs = q->value(QStringLiteral("Config/") + key);
        // The yardstick is what QSettings reads and not s.value. Value gives an optional, so a
        // missing key fails even where the expected value is invalid.
        EXPECT_EQ(document.Value(QStringLiteral("Config"), key), theirs);
    }
    // Catches a line that was split into an extra key, which looking up the known keys would miss.
    EXPECT_EQ(document.Keys(QStringLiteral("Config")).size(), static_cast<int>(Samples().size()));
}

TEST(IniCodec, WhatWeWriteQSettingsReads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // What QSettings gives for a value it wrote itself (numbers come back
    // as text, for instance) is what it must give for ours.
    const QString theirsPath = dir.filePath(QStringLiteral("theirs.ini"));
    {
        QSettings q(theirsPath, QSettings::IniFormat);
        for (const Sample& s : Samples()) {
            q.setValue(QStringLiteral("Config/") + QString::fromUtf8(s.key), s.value);
        }
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.ini"));
    IniDocument document;
    for (const Sample& s : Samples()) {
        // The document starts empty, so the first Set also has to bring the Config section into
        // being.
        ASSERT_TRUE(document.Set(QStringLiteral("Config"), QString::fromUtf8(s.key), s.value));
    }
    WriteBytes(oursPath, document.Text());
    const std::unique_ptr<QSettings> theirs = ReferenceReader(theirsPath);
    const std::unique_ptr<QSettings> ours = ReferenceReader(oursPath);
    EXPECT_EQ(ours->status(), QSettings::NoError);
    // The key lists are compared before the values, so a key that was read under another name
    // shows up as that.
    EXPECT_EQ(ours->allKeys(), theirs->allKeys());
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.key);
        const QString key = QStringLiteral("Config/") + QString::fromUtf8(s.key);
        EXPECT_EQ(ours->value(key), theirs->value(key));
    }
}

// Hand-made lines, read by both. The expected texts say what the format
// means; QSettings must agree with them.
TEST(IniCodec, HandWrittenValuesReadAsQSettingsReadsThem) {
    struct Case {
        const char* raw;  // after "v="
        QVariant expected;
    };
    // A quoted piece and what follows are joined without the space between them, but a space at
    // the very end after quotes stays, giving "ab ". Hex escapes run on as long as hex digits
    // follow: G ends \x42, while \x42c is the one character U+042C. \101 and \60 are octal for A
    // and 0. In the \x20 case the plain and the escaped space are kept and the last plain one is
    // trimmed. A rectangle with three numbers is no rectangle and stays text.
    const Case cases[] = {
        {"plain text", QStringLiteral("plain text")},
        {"   padded   ", QStringLiteral("padded")},
        {"\"  quoted  \"", QStringLiteral("  quoted  ")},
        {"\"a\" b ", QStringLiteral("ab ")},
        {"a, b ,c", QStringList{"a", "b", "c"}},
        {"a\\, b", QStringLiteral("a b")},  // an unknown escape is dropped
        {"\\x41\\x42G\\x42c", QString::fromUtf16(u"ABG\x42c")},
        {"\\101\\60", QStringLiteral("A0")},
        {"tab\\t\\\"q\\\"", QStringLiteral("tab\t\"q\"")},
        {"contin\\\nued", QStringLiteral("continued")},
        {"kept \\x20 ", QStringLiteral("kept  ")},
        {"a ; comment", QStringLiteral("a")},
        {"\"a ; not a comment\"", QStringLiteral("a ; not a comment")},
        {"@@at", QStringLiteral("@at")},
        {"@Invalid()", QVariant()},
        {"@ByteArray(\\0\\x1\\xff)", QByteArray("\x00\x01\xFF", 3)},
        {"@Rect(1 2 3)", QStringLiteral("@Rect(1 2 3)")},
        {"@, x", QVariantList{QVariant(QStringLiteral("@")), QVariant(QStringLiteral("x"))}},
        {"\xED\x95\x9C\xEA\xB8\x80", QStringLiteral("한글")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hand.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // The second key shows that the first value ended where it should: a quote or a joined
        // line that ran on would swallow it.
        const QByteArray file = QByteArray("[Config]\nv=") + c.raw + "\nw=after\n";
        WriteBytes(path, file);
        const IniDocument document(file);
        // For @Invalid() the key must be present and hold an invalid QVariant, which differs from
        // the empty optional of a missing key.
        EXPECT_EQ(document.Value(QStringLiteral("Config"), QStringLiteral("v")), c.expected);
        EXPECT_EQ(document.Value(QStringLiteral("Config"), QStringLiteral("w")),
                  QVariant(QStringLiteral("after")));
        // A new reader is made for each case, after the file has been rewritten.
        EXPECT_EQ(ReferenceReader(path)->value(QStringLiteral("Config/v")), c.expected);
    }
}

TEST(IniCodec, KeysAreEscapedAsQSettingsEscapesThem) {
    struct Case {
        const char* key;
        const char* raw;
    };
    // A slash separates groups and is written as a backslash. A character up to 0xFF takes % and
    // two hex digits, as é does with %E9; a higher one takes %U and four, as К does with %U041A.
    // The percent sign is escaped itself, so that it cannot be taken for the start of an escape.
    const Case cases[] = {
        {"RecordFolder", "RecordFolder"},
        {"a_b-c.d", "a_b-c.d"},
        {"Key With Space", "Key%20With%20Space"},
        {"sub/key", "sub\\key"},
        {"100%", "100%25"},
        {"Ключ", "%U041A%U043B%U044E%U0447"},
        {"é", "%E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(IniCodec::EncodeKey(key), QByteArray(c.raw));
        EXPECT_EQ(IniCodec::DecodeKey(c.raw), key);
    }
    // A '%' that starts no escape stays; UTF-8 in a hand-written key counts.
    EXPECT_EQ(IniCodec::DecodeKey("50%x"), QStringLiteral("50%x"));
    // One hex digit before the end of the key is too few for an escape, so both characters stay.
    EXPECT_EQ(IniCodec::DecodeKey("%4"), QStringLiteral("%4"));
    EXPECT_EQ(IniCodec::DecodeKey("\xEC\x84\xA4\xEC\xA0\x95"), QStringLiteral("설정"));
}

// Values streamed by QDataStream are read when their type is plain; a
// container (which may hold any type) stays the text it was written as.
TEST(IniCodec, StreamedValuesAreReadForPlainTypesOnly) {
    const QVariant colour = QColor(10, 20, 30);
    // Both the value and its type must survive, unlike for a number, which comes back as text.
    EXPECT_EQ(IniCodec::DecodeValue(IniCodec::EncodeValue(colour)), colour);
    const QVariant date = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    EXPECT_EQ(IniCodec::DecodeValue(IniCodec::EncodeValue(date)), date);

    const QVariant map = QVariantMap{{QStringLiteral("a"), 1}};
    const QByteArray written = IniCodec::EncodeValue(map);
    // The checks below would prove nothing if the map were not written in the streamed form.
    ASSERT_TRUE(written.startsWith("@Variant("));
    const QVariant read = IniCodec::DecodeValue(written);
    EXPECT_EQ(read.typeId(), QMetaType::QString);
    EXPECT_TRUE(read.toString().startsWith(QStringLiteral("@Variant(")));
    // A change to another value leaves its bytes as they were.
    IniDocument document("[Config]\nMap=" + written + "\n");
    // The map was read as text that begins with @. Writing that text anew would double the @, and
    // the value would no longer be a streamed one, so setting A must leave the line of Map alone.
    ASSERT_TRUE(document.Set(QStringLiteral("Config"), QStringLiteral("A"), 1));
    EXPECT_EQ(document.Text(), "[Config]\nMap=" + written + "\nA=1\n");
}

// Random texts over the characters that matter, many to one file, both
// ways: no text is read differently by us and by QSettings.
TEST(IniCodec, RandomTextsReadTheSameByBoth) {
    // The letters and digits are chosen to fall next to escapes: a, F, 1 and 7 are hex digits, 1
    // and 7 are octal ones too, and x after a backslash could begin a hex escape. The zero is an
    // ordinary member, since characters are picked by index and not read as a string.
    const char16_t alphabet[] = {u' ',  u'\t',   u',',  u';',  u'=',    u'"', u'\\', u'@',
                                 u'\0', u'\x01', u'\n', u'\r', u'\x7f', u'a', u'F',  u'1',
                                 u'7',  u'x',    u'(',  u')',  u'%',    u'é', u'한', u'?'};
    // The fixed seed gives the same texts on each run, so the number in a failure message can be
    // looked up again.
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> length(0, 12);
    // The upper bound of the distribution is itself a possible result, hence the - 1.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    std::vector<QString> texts;
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n) {
            text += QChar(alphabet[pick(random)]);
        }
        // The emoji takes two UTF-16 units and cannot be a member of an alphabet of single units,
        // so one text in seven gets it at the end.
        if (i % 7 == 0) {
            text += QStringLiteral("😀");
        }
        texts.push_back(text);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString theirsPath = dir.filePath(QStringLiteral("theirs.ini"));
    {
        QSettings q(theirsPath, QSettings::IniFormat);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The keys are plain letters and digits, so a difference found below comes from a
            // value.
            q.setValue(QStringLiteral("Config/k%1").arg(i), texts[i]);
        }
    }
    const IniDocument theirs(ReadBytes(theirsPath));
    // Our lines for the same texts, written as IniDocument writes a line.
    QByteArray file("[Config]\n");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        file += IniCodec::EncodeKey(QStringLiteral("k%1").arg(i)) + '=' +
                IniCodec::EncodeValue(texts[i]) + '\n';
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.ini"));
    WriteBytes(oursPath, file);
    const std::unique_ptr<QSettings> q = ReferenceReader(oursPath);
    int differences = 0;
    // Stops after five differences, so that one mistake common to many texts does not flood the
    // log.
    for (std::size_t i = 0; i < texts.size() && differences < 5; ++i) {
        const QString key = QStringLiteral("k%1").arg(i);
        // A missing key becomes an invalid QVariant, which the comparison and the message below
        // can take without a further check.
        const QVariant read = theirs.Value(QStringLiteral("Config"), key).value_or(QVariant());
        const QVariant back = q->value(QStringLiteral("Config/") + key);
        // read is the file of QSettings seen by IniDocument, and back is our file seen by
        // QSettings. Both are held against the original text, since comparing them with each other
        // alone would hide a mistake they share.
        if (read != texts[i] || back != texts[i]) {
            ++differences;
            ADD_FAILURE() << "text " << i << ": " << texts[i].toStdString() << " read as "
                          << read.toString().toStdString() << ", by QSettings as "
                          << back.toString().toStdString();
        }
    }
}

}  // namespace
