// A program's user-interface texts, loaded once at start from the StringData
// rows of that program. A text's number is its 0-based position among those
// rows in StrIndex order, not the StrIndex value; a number without a row
// reads as the empty text.
#pragma once

#include <QString>
#include <QStringList>

class CDaoDatabase;

class CUiStringTable {
public:
    // StringData.Program: the owner of a row.
    enum Program { kBackup = 1, kManager = 2, kViewer = 3 };

    // Empties the table, then appends the program's texts in StrIndex order.
    // Throws CDaoException; the texts read before a failure stay.
    void Load(CDaoDatabase* pDatabase, int nProgram);
    void RemoveAll() { m_texts.clear(); }
    int GetSize() const { return static_cast<int>(m_texts.size()); }
    QString GetAt(int n) const;
    // Replaces one loaded text (a program mends a known bad row this way).
    void SetAt(int n, const QString& text);

    // The process-wide table of the running program.
    static CUiStringTable& Instance();

private:
    QStringList m_texts;
};

// Text n of the running program's table.
QString UiText(int n);
