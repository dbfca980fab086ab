/*
 * Holds an INI file as its original bytes next to the entries and sections parsed from them, with
 * byte positions into that text. Lookups use the parsed entries. Set and Remove describe their
 * change twice, as edits of the text and as the values the file should then have, and Adopt
 * accepts new text only if parsing it gives those values. In-place edits keep comments and layout;
 * the fallback writes the file anew. The object is replaced as a whole, so positions and text stay
 * in step.
 */
#include "platform/IniDocument.h"

#include "platform/IniCodec.h"

#include <QByteArrayView>

#include <algorithm>

namespace platform {
namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsBreak(char c) {
    return c == '\n' || c == '\r';
}

// One entry or section header from `pos` on: its first byte `start`, its
// length, and the position of the '=' that splits it (-1: none). Comment
// lines are passed over. False at the end of the text.
bool NextLine(const QByteArray& d, qsizetype& pos, qsizetype& start, qsizetype& length,
              qsizetype& equals) {
    const qsizetype n = d.size();
    // Inside quotes a line break, '=' or ';' belongs to the entry, so one entry can span several
    // lines.
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < n && IsSpace(d[start])) {
        ++start;
    }
    qsizetype i = start;
    while (i < n) {
        const char c = d[i++];
        if (c == '=') {
            if (!inQuotes && equals < 0) {
                equals = i - 1;
            }
        } else if (IsBreak(c)) {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // The break is left unread: the entry's range ends before it, and the next call
                // skips it as leading space.
                --i;
                break;
            }
        } else if (c == '\\') {
            // The next byte is taken as it is; a break after the backslash
            // continues the line, "\r\n" and "\n\r" counting as one break.
            if (i < n) {
                // Skipping the escaped byte keeps \" from opening or closing a quoted part.
                const char next = d[i++];
                if (i < n && ((next == '\n' && d[i] == '\r') || (next == '\r' && d[i] == '\n'))) {
                    ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            // A ';' in first place makes a comment line, and the entry then starts after it and
            // any blank lines. Further along, outside quotes, it ends the entry: a=1 ; note gives
            // "a=1 ", and the next call begins at the ';' and passes over the note.
            if (i == start + 1) {
                while (i < n && !IsBreak(d[i])) {
                    ++i;
                }
                while (i < n && IsSpace(d[i])) {
                    ++i;
                }
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

// The part of a full key before its last '/', and the part after it.
std::pair<QStringView, QStringView> SplitFullKey(const QString& fullKey) {
    // The views point into `fullKey`, which must outlive them. "a/b/c" splits into "a/b" and "c",
    // whether the file has it as c in section a\b or as b\c in section a.
    const qsizetype slash = fullKey.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {QStringView(), QStringView(fullKey)};
    }
    return {QStringView(fullKey).first(slash), QStringView(fullKey).sliced(slash + 1)};
}

QByteArray SectionHeader(const QString& section) {
    if (section.isEmpty()) {
        return "[General]";
    }
    // Parse turns this header back into a section really named General, with the '%' removed.
    if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
        // "[General]" would mean the keys outside any section.
        return "[%General]";
    }
    return '[' + IniCodec::EncodeKey(section) + ']';
}

// The whole file for `values`, laid out as QSettings writes it: sections
// and keys in `order`, a blank line between sections.
QByteArray Canonical(const QMap<QString, QVariant>& values, QStringList order) {
    // Keys missing from `order` are appended so that no value is lost.
    for (auto it = values.keyBegin(); it != values.keyEnd(); ++it) {
        if (!order.contains(*it)) {
            order.append(*it);
        }
    }
    QStringList sections;
    QMap<QString, QByteArray> bodies;
    for (const QString& fullKey : order) {
        const auto found = values.constFind(fullKey);
        // `order` may still list a key that was just removed; it has no value and is passed over.
        if (found == values.constEnd()) {
            continue;
        }
        // The first '/' ends the section here, unlike in SplitFullKey. "a/b/c" goes under [a] as
        // b\c, which parses to the same full key.
        const qsizetype slash = fullKey.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : fullKey.left(slash);
        const QString key = slash < 0 ? fullKey : fullKey.mid(slash + 1);
        if (!sections.contains(section)) {
            sections.append(section);
        }
        bodies[section] += IniCodec::EncodeKey(key) + '=' + IniCodec::EncodeValue(*found) + '\n';
    }
    QByteArray out;
    for (const QString& section : sections) {
        if (!out.isEmpty()) {
            out += '\n';
        }
        out += SectionHeader(section) + '\n' + bodies[section];
    }
    return out;
}

}  // namespace

IniDocument::IniDocument(const QByteArray& text) : m_text(text) {
    Parse();
}

// Fills the entries and sections from m_text in file order. Positions count from the start of the
// text, including a UTF-8 mark if there is one.
void IniDocument::Parse() {
    qsizetype pos = m_text.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    QString prefix;
    // Stays -1 for entries before the first header; these get no prefix, like those under
    // [General].
    int section = -1;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    while (NextLine(m_text, pos, start, length, equals)) {
        const QByteArrayView line = QByteArrayView(m_text).sliced(start, length);
        if (line.startsWith('[')) {
            qsizetype close = line.indexOf(']');
            // A header without its ']' takes the rest of the line as its name.
            if (close < 0) {
                close = line.size();
            }
            const QByteArrayView name = line.first(close).sliced(1).trimmed();
            if (name.compare(QByteArrayView("general"), Qt::CaseInsensitive) == 0) {
                prefix.clear();
            } else if (name.compare(QByteArrayView("%general"), Qt::CaseInsensitive) == 0) {
                prefix = QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
            } else {
                prefix = IniCodec::DecodeKey(name) + QLatin1Char('/');
            }
            // The name is stored without the prefix's trailing '/'. The -1 means that the section
            // has no entry yet.
            m_sections.push_back({prefix.chopped(prefix.isEmpty() ? 0 : 1), start + length, -1});
            section = static_cast<int>(m_sections.size()) - 1;
            continue;
        }
        // A line without '=' is no entry, but its bytes stay in the text.
        if (equals < 0) {
            continue;
        }
        Entry entry;
        entry.begin = start;
        entry.end = start + length;
        // Kept as spelled in the file, so that Set can write the key back unchanged.
        entry.rawKey = line.first(equals - start).trimmed().toByteArray();
        entry.fullKey = prefix + IniCodec::DecodeKey(entry.rawKey);
        // `equals` counts from the start of the text and `line` from `start`, hence the
        // difference: with start 10 and equals 11, the value begins at offset 2 of the line.
        entry.value = IniCodec::DecodeValue(line.sliced(equals - start + 1));
        entry.section = section;
        m_entries.push_back(std::move(entry));
        if (section >= 0) {
            m_sections[static_cast<std::size_t>(section)].lastEntry =
                static_cast<int>(m_entries.size()) - 1;
        }
    }
}

// Indexes of all entries for the key in file order, ignoring case. The last one is the entry that
// counts for Value and Set. An entry with nothing before its '=' does not match.
std::vector<int> IniDocument::Matches(const QString& group, const QString& key) const {
    std::vector<int> found;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto [entryGroup, entryKey] = SplitFullKey(m_entries[i].fullKey);
        if (!entryKey.isEmpty() && entryGroup.compare(group, Qt::CaseInsensitive) == 0 &&
            entryKey.compare(key, Qt::CaseInsensitive) == 0) {
            found.push_back(static_cast<int>(i));
        }
    }
    return found;
}

std::optional<QVariant> IniDocument::Value(const QString& group, const QString& key) const {
    const std::vector<int> found = Matches(group, key);
    if (found.empty()) {
        return std::nullopt;
    }
    return m_entries[static_cast<std::size_t>(found.back())].value;
}

// Lists keys in order of first appearance. Duplicates are compared with case, so two spellings of
// one key are both listed although Value treats them as the same.
QStringList IniDocument::Keys(const QString& group) const {
    QStringList keys;
    for (const Entry& entry : m_entries) {
        const auto [entryGroup, entryKey] = SplitFullKey(entry.fullKey);
        if (!entryKey.isEmpty() && entryGroup.compare(group, Qt::CaseInsensitive) == 0 &&
            !keys.contains(entryKey)) {
            keys.append(entryKey.toString());
        }
    }
    return keys;
}

// Indexed by the exact full key. A later entry replaces an earlier one of the same spelling, in
// line with Value.
QMap<QString, QVariant> IniDocument::Values() const {
    QMap<QString, QVariant> values;
    for (const Entry& entry : m_entries) {
        values.insert(entry.fullKey, entry.value);
    }
    return values;
}

QStringList IniDocument::KeyOrder() const {
    QStringList order;
    for (const Entry& entry : m_entries) {
        if (!order.contains(entry.fullKey)) {
            order.append(entry.fullKey);
        }
    }
    return order;
}

// Ignores quotes, so it must start at or after the end of an entry. From there it also passes a
// comment on the same line.
qsizetype IniDocument::LineEnd(qsizetype pos) const {
    while (pos < m_text.size() && !IsBreak(m_text[pos])) {
        ++pos;
    }
    return pos;
}

// Goes back over indentation only, so that removing a line leaves no stray blanks behind.
qsizetype IniDocument::LineStart(qsizetype pos) const {
    qsizetype start = pos;
    while (start > 0 && (m_text[start - 1] == ' ' || m_text[start - 1] == '\t')) {
        --start;
    }
    return start;
}

bool IniDocument::Set(const QString& group, const QString& key, const QVariant& value) {
    if (key.isEmpty()) {
        return false;
    }
    const QByteArray encoded = IniCodec::EncodeValue(value);
    const std::vector<int> found = Matches(group, key);
    QMap<QString, QVariant> expected = Values();
    QStringList order = KeyOrder();
    std::vector<Edit> edits;
    QString fullKey;
    // All spellings leave the expected values; the one that is kept is put back near the end.
    for (const int i : found) {
        expected.remove(m_entries[static_cast<std::size_t>(i)].fullKey);
    }
    if (!found.empty()) {
        // The entry that is read keeps its place and spelling; the others go.
        const Entry& kept = m_entries[static_cast<std::size_t>(found.back())];
        fullKey = kept.fullKey;
        // Replaces the entry but not a comment after it: a=1 ; note becomes a=2; note.
        edits.push_back({kept.begin, kept.end, kept.rawKey + '=' + encoded});
        for (std::size_t f = 0; f + 1 < found.size(); ++f) {
            const Entry& other = m_entries[static_cast<std::size_t>(found[f])];
            // Removes the whole line with any comment after the entry and its line break. A "\r\n"
            // pair counts as one break; at the end of the text there is none to take.
            qsizetype end = LineEnd(other.end);
            if (m_text.mid(end, 2) == "\r\n") {
                end += 2;
            } else if (end < m_text.size()) {
                ++end;
            }
            edits.push_back({LineStart(other.begin), end, QByteArray()});
        }
    } else {
        const QByteArray line = IniCodec::EncodeKey(key) + '=' + encoded;
        int section = -1;
        // Runs to the end, so of several sections with the same name the last is used.
        for (std::size_t s = 0; s < m_sections.size(); ++s) {
            if (m_sections[s].name.compare(group, Qt::CaseInsensitive) == 0) {
                section = static_cast<int>(s);
            }
        }
        if (section >= 0) {
            const Section& s = m_sections[static_cast<std::size_t>(section)];
            fullKey = s.name + QLatin1Char('/') + key;
            // The new line goes below the section's last entry, or below its header if it has
            // none. Comments and blank lines further down stay where they are.
            const qsizetype after =
                s.lastEntry >= 0 ? m_entries[static_cast<std::size_t>(s.lastEntry)].end : s.lineEnd;
            const qsizetype at = LineEnd(after);
            // The insertion point is in front of an existing break, which then ends the new line.
            // At the end of the text there is no such break, so one is added.
            edits.push_back({at, at, '\n' + line + (at == m_text.size() ? "\n" : "")});
        } else {
            fullKey = group + QLatin1Char('/') + key;
            QByteArray text;
            // Ends an unfinished last line first, then leaves a blank line before the new section.
            if (!m_text.isEmpty()) {
                if (!IsBreak(m_text.back())) {
                    text += '\n';
                }
                text += '\n';
            }
            text += SectionHeader(group) + '\n' + line + '\n';
            edits.push_back({m_text.size(), m_text.size(), text});
        }
    }
    if (!order.contains(fullKey)) {
        order.append(fullKey);
    }
    // The value is compared as it reads back, not as passed in: the integer 5 is stored as text
    // and returns as "5", which would not equal the original.
    expected.insert(fullKey, IniCodec::DecodeValue(encoded));
    return Adopt(std::move(edits), expected, order);
}

bool IniDocument::Remove(const QString& group, const QString& key) {
    const std::vector<int> found = Matches(group, key);
    // A key that is not there counts as removed, and the text stays untouched.
    if (found.empty()) {
        return true;
    }
    QMap<QString, QVariant> expected = Values();
    std::vector<Edit> edits;
    for (const int i : found) {
        const Entry& entry = m_entries[static_cast<std::size_t>(i)];
        expected.remove(entry.fullKey);
        qsizetype end = LineEnd(entry.end);
        if (m_text.mid(end, 2) == "\r\n") {
            end += 2;
        } else if (end < m_text.size()) {
            ++end;
        }
        edits.push_back({LineStart(entry.begin), end, QByteArray()});
    }
    return Adopt(std::move(edits), expected, KeyOrder());
}

bool IniDocument::Adopt(std::vector<Edit> edits, const QMap<QString, QVariant>& expected,
                        const QStringList& order) {
    // Edits run from the end of the text to its start, so that one replacement does not shift the
    // positions of those still to come.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    QByteArray text = m_text;
    bool separate = true;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // After sorting, the previous edit lies later in the text. If it begins at 20 and this one
        // ends at 22, they overlap and cannot both be applied; ending exactly at 20 is fine.
        if (i > 0 && edits[i].end > edits[i - 1].begin) {
            separate = false;
            break;
        }
        text.replace(edits[i].begin, edits[i].end - edits[i].begin, edits[i].text);
    }
    // An edit in place can change how neighbouring lines read (a quote left
    // open in a hand-made file swallows the next line): then the file is
    // written anew, as QSettings always did.
    if (separate) {
        IniDocument edited(text);
        if (edited.Values() == expected) {
            *this = std::move(edited);
            return true;
        }
    }
    // Built from the values alone, so comments and lines without '=' are not carried over. It has
    // to pass the same check; if it fails, the document keeps its old text and the caller gets
    // false.
    IniDocument rewritten(Canonical(expected, order));
    if (rewritten.Values() == expected) {
        *this = std::move(rewritten);
        return true;
    }
    return false;
}

}  // namespace platform
