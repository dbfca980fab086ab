// Changes to an INI text touch only the lines of the value changed, and
// the result always reads (here and in QSettings) as asked.
#include "platform/IniDocument.h"

#include "platform/ini_reference.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace {

using platform::IniDocument;

const QString kConfig = QStringLiteral("Config");

// Values parsed from INI text come back as strings, so expectations are built as string variants:
// a 3 stored as an int is compared with Text("3").
QVariant Text(const char* s) {
    return QString::fromUtf8(s);
}

TEST(IniDocument, ChangesRewriteOnlyTheLinesOfTheValue) {
    // Each row parses `before`, applies `change` and compares the whole text byte for byte with
    // `after`, so a stray edit to spacing, comments or line breaks elsewhere fails the row.
    struct Case {
        const char* name;
        const char* before;
        std::function<bool(IniDocument&)> change;
        const char* after;
    };
    // Where a key is already present, the file's spelling wins over the caller's. In the NameSort
    // row, three spellings stand in one section: the lines NameSort=0 and namesort=1 are dropped,
    // and the last one keeps its place and its capitals and becomes NAMESORT=1.
    const Case cases[] = {
        {"new file", "", [](IniDocument& d) { return d.Set(kConfig, "Password", Text("x")); },
         "[Config]\nPassword=x\n"},
        {"replace in place, comments and other sections kept",
         "; written by hand\n[General]\nTop=1\n\n[Config]\n  HDDFree = 3 ; gigabytes\nUseEvent=0\n",
         [](IniDocument& d) { return d.Set(kConfig, "hddfree", 5); },
         "; written by hand\n[General]\nTop=1\n\n[Config]\n  HDDFree=5; gigabytes\nUseEvent=0\n"},
        {"new key after the section's last entry", "[Config]\nA=1\n\n[Other]\nB=2\n",
         [](IniDocument& d) { return d.Set(kConfig, "C", Text("3")); },
         "[Config]\nA=1\nC=3\n\n[Other]\nB=2\n"},
        {"new key in an empty section without a final line break", "[config]",
         [](IniDocument& d) { return d.Set(kConfig, "C", Text("3")); }, "[config]\nC=3\n"},
        {"new section after a file without a final line break", "[Other]\nB=2",
         [](IniDocument& d) { return d.Set(kConfig, "C", Text("a, b")); },
         "[Other]\nB=2\n\n[Config]\nC=\"a, b\"\n"},
        {"every spelling but the last goes",
         "[Config]\nNameSort=0\nx=1\nnamesort=1\r\nNAMESORT=0\ny=2\n",
         [](IniDocument& d) { return d.Set(kConfig, "NameSort", 1); },
         "[Config]\nx=1\nNAMESORT=1\ny=2\n"},
        {"remove every spelling, Windows line breaks kept",
         "[Config]\r\nA=1\r\n  a = 2 \r\nB=3\r\n",
         [](IniDocument& d) { return d.Remove(kConfig, "A"); }, "[Config]\r\nB=3\r\n"},
        {"remove the last line without a line break", "[Config]\nA=1\nB=2",
         [](IniDocument& d) { return d.Remove(kConfig, "b"); }, "[Config]\nA=1\n"},
        {"remove a value that is not there", "[Config]\nA=1\n",
         [](IniDocument& d) { return d.Remove(kConfig, "B"); }, "[Config]\nA=1\n"},
        {"a value continued over lines is replaced whole",
         "[Config]\nA=\"one\ntwo\"\nB=x\\\ny\nC=3\n",
         [](IniDocument& d) { return d.Set(kConfig, "B", Text("z")) && d.Set(kConfig, "A", 1); },
         "[Config]\nA=1\nB=z\nC=3\n"},
        {"a value kept in [General] under the group's name", "[General]\nConfig\\Password=old\n",
         [](IniDocument& d) { return d.Set(kConfig, "password", Text("new")); },
         "[General]\nConfig\\Password=new\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[Config]\nA=1\n",
         [](IniDocument& d) { return d.Set(kConfig, "A", 2); }, "\xEF\xBB\xBF[Config]\nA=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument d{QByteArray(c.before)};
        // A change reports success even when it had nothing to do: removing the absent B returns
        // true and leaves the text alone.
        ASSERT_TRUE(c.change(d));
        EXPECT_EQ(d.Text(), QByteArray(c.after));
        // What the document says is what a fresh parse of its text says.
        EXPECT_EQ(IniDocument(d.Text()).Values(), d.Values());
    }
}

TEST(IniDocument, LookupIgnoresCaseAndTheLastSpellingCounts) {
    // Two sections differ only in case and both hold the same key, one value sits in a subgroup,
    // one is stored under [General] with the group as a prefix, and Top precedes every section
    // header.
    const IniDocument d(
        QByteArray("Top=0\n"
                   "[CONFIG]\nColorSelect=1\n"
                   "[Config]\ncolorselect=2\nRecordFolder=/a\n"
                   "[Config\\Sub]\nDeep=1\n"
                   "[General]\nconfig\\JpegFolder=/b\n"));
    // Both sections count as one group, so colorselect=2 from the later one beats ColorSelect=1
    // from the earlier.
    EXPECT_EQ(d.Value(kConfig, "COLORSELECT"), Text("2"));
    EXPECT_EQ(d.Value(kConfig, "recordfolder"), Text("/a"));
    EXPECT_EQ(d.Value(kConfig, "JpegFolder"), Text("/b"));
    EXPECT_EQ(d.Value(QStringLiteral("config/sub"), "deep"), Text("1"));
    // A subgroup's value is reached only through the subgroup's own path, and an entry before the
    // first header does not fall into Config.
    EXPECT_EQ(d.Value(kConfig, "Deep"), std::nullopt);
    EXPECT_EQ(d.Value(kConfig, "Top"), std::nullopt);
    // Keys does not fold spellings: both forms of the colour key are listed, in file order,
    // followed by the one found under [General], while Deep is left out.
    EXPECT_EQ(d.Keys(kConfig),
              (QStringList{"ColorSelect", "colorselect", "RecordFolder", "JpegFolder"}));
}

// A hand-made file whose last value opens a quote it never closes: a line
// added after it would become part of that value, so the file is written
// anew, and every value still reads as before.
TEST(IniDocument, AnEditThatWouldChangeOtherValuesRewritesTheFile) {
    const QByteArray before("[Config]\nA=1\nB=\"open\n");
    IniDocument d(before);
    // How an unclosed quote reads is taken from the parser before the edit instead of being
    // spelled out here, so the test demands only that the edit leaves B's value unchanged.
    const QMap<QString, QVariant> old = d.Values();
    ASSERT_TRUE(d.Set(kConfig, "C", 3));
    EXPECT_EQ(d.Value(kConfig, "A"), Text("1"));
    EXPECT_EQ(d.Value(kConfig, "B"), old.value("Config/B"));
    EXPECT_EQ(d.Value(kConfig, "C"), Text("3"));

    // The document's own view could agree with itself and still have produced text that others
    // read differently, so the new text also goes through QSettings.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d.Text());
    // Closing flushes the buffered bytes to disk; ReferenceReader copies the file by path and
    // could otherwise copy an incomplete one.
    f.close();
    const std::unique_ptr<QSettings> q = ReferenceReader(path);
    EXPECT_EQ(q->value("Config/A"), Text("1"));
    EXPECT_EQ(q->value("Config/B"), old.value("Config/B"));
    EXPECT_EQ(q->value("Config/C"), Text("3"));
}

}  // namespace
