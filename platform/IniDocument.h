// The text of an INI file as QSettings lays it out, parsed, and changed one
// value at a time. A change rewrites only the lines of that value, so
// comments, blank lines, other sections and the order of the entries stay
// as a person or another program left them.
//
// Lines are read as QSettings reads them: blanks before an entry are
// skipped; a ';' at the start of a line makes a comment, and outside double
// quotes a ';' ends an entry; a line break inside double quotes, or after a
// backslash, continues the entry; "[name]" starts a section ("[General]"
// holds the keys outside any section); the first '=' outside quotes splits
// key and value (IniCodec gives their text). A key "a\b" in section "s" is
// the value "b" of group "s/a".
//
// Groups and keys are looked up without regard to case, as registry names
// are; when one name is spelled several ways, the last entry in the file
// counts, and a change leaves a single entry behind.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(const QByteArray& text);

    const QByteArray& Text() const { return m_text; }

    // The value of `key` in `group` (a group of one level, "Config"), or
    // nothing when no spelling of it is there.
    std::optional<QVariant> Value(const QString& group, const QString& key) const;
    // The keys of `group` as spelled in the file, each once, in file order.
    QStringList Keys(const QString& group) const;
    // Every value under its full key ("Config/Password") as QSettings would
    // read the file: of two entries with the same full key the later counts.
    QMap<QString, QVariant> Values() const;

    // Sets or removes `key` of `group` (every spelling of it). A new key goes
    // at the end of the group's last section, a new group at the end of the
    // file. False only when no text would read back as asked; the document
    // is then unchanged.
    bool Set(const QString& group, const QString& key, const QVariant& value);
    bool Remove(const QString& group, const QString& key);

private:
    struct Entry {
        qsizetype begin = 0;  // first byte of the key
        qsizetype end = 0;    // one past the last byte of the value
        QByteArray rawKey;    // as written, without surrounding blanks
        QString fullKey;      // section and key: "Config/Password"
        QVariant value;
        int section = -1;  // index into m_sections; -1: before any section
    };
    struct Section {
        QString name;        // decoded, without '/': "Config"; empty for General
        qsizetype lineEnd;   // one past the header's last byte
        int lastEntry = -1;  // index into m_entries
    };
    struct Edit {
        qsizetype begin;
        qsizetype end;
        QByteArray text;
    };

    void Parse();
    std::vector<int> Matches(const QString& group, const QString& key) const;
    // Applies `edits` when the result reads as `expected`, else writes the
    // whole file anew from `expected`; false when neither reads back.
    bool Adopt(std::vector<Edit> edits, const QMap<QString, QVariant>& expected,
               const QStringList& order);
    qsizetype LineEnd(qsizetype pos) const;
    qsizetype LineStart(qsizetype pos) const;
    // The full keys in the order the file first names them.
    QStringList KeyOrder() const;

    QByteArray m_text;
    std::vector<Entry> m_entries;
    std::vector<Section> m_sections;
};

}  // namespace platform
