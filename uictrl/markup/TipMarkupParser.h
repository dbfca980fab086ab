// Reads tooltip mark-up into a list of text runs and known tags.
//
// The language: text runs and tags alternate; "<<" (and a "<" that is the
// last character) is a literal "<"; a tab reads as <t=1> and a newline as
// <br=1>; carriage returns are dropped. A tag is "<name[=value] [props]>",
// names without regard to case, "/" before a name for the closing form,
// numeric values in C notation. Unknown tags are dropped.
#pragma once

#include "uictrl/markup/TipTypes.h"

#include <QString>

#include <cstdint>

namespace tipmarkup {

class TipMarkupParser {
public:
    // Parses the whole text. Never fails: anything unreadable is dropped.
    static TipItems Parse(const QString& text);

    // Makes outside text (device and channel names, memos) safe to put into
    // mark-up: "<" is doubled, and tabs and line breaks become spaces.
    static QString Escape(const QString& plain);

    // An unsigned number in C notation ("0x" hex, leading 0 octal, else
    // decimal, optional sign) read up to the first character that does not
    // belong to it; 0 when there is no number. Saturates at 0xFFFFFFFF.
    static std::uint32_t ParseUInt(const QString& value);

    // The tag a lower-case name stands for; false for an unknown name.
    static bool LookUpTag(const QString& lowerName, TipTag& tag);

private:
    explicit TipMarkupParser(const QString& text) : m_text(text) {}

    void Run(TipItems& items);
    void ReadTag(TipItems& items);
    QString ReadName();
    bool ReadValue(QString& value);
    void ReadProperties(TipPicture& picture, int maxCount);
    void SkipToEndOfTag();
    bool AtEnd() const { return m_pos >= m_text.size(); }
    QChar Peek() const { return m_text.at(m_pos); }

    const QString& m_text;
    qsizetype m_pos = 0;
};

}  // namespace tipmarkup
