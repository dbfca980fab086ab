// The file list's column sort, apart from the list widget: rows are sorted
// by one column's text compared byte by byte (upper case before lower, no
// locale), with a quicksort around the middle row's text. Rows are moved
// whole: texts, their item and their tick.
#pragma once

#include <QString>

#include <array>
#include <vector>

class CRecFileItem;

struct FileListRow {
    static constexpr int kColumns = 4;
    std::array<QString, kColumns> texts;
    CRecFileItem* item = nullptr;
    bool checked = false;
};

// Nothing happens for a column outside 0..kColumns-1 or fewer than two rows.
void SortFileListRows(std::vector<FileListRow>& rows, int column, bool ascending);

// Byte-wise order of the texts' UTF-8 forms: negative, zero or positive.
int CompareBytes(const QString& a, const QString& b);
