/*
 * Sorts file list rows by one column in three steps: each row is moved next to a UTF-8 copy of its
 * text, the pairs are sorted in place, and the rows are moved back. Compare supplies the order for
 * both the sort and CompareBytes, so the two agree.
 */
#include "viewer/search/FileListSort.h"

#include <QByteArray>

#include <cstring>
#include <utility>

namespace {

// Holding the key beside its row saves converting the text at every comparison; both have to move
// together.
struct Keyed {
    QByteArray key;
    FileListRow row;
};

int Compare(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    // memcmp compares unsigned bytes, so "10" sorts before "9" and "Z" before "a".
    const int c =
        n > 0 ? std::memcmp(a.constData(), b.constData(), static_cast<std::size_t>(n)) : 0;
    if (c != 0) {
        return c;
    }
    // With an equal common part the shorter text comes first, as "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Hoare-style partition around the middle row's text; both halves are
// sorted the same way. The smaller half recurses and the larger one loops,
// so even a list built to defeat the pivot cannot exhaust the stack.
void QuickSort(std::vector<Keyed>& rows, int low, int high, bool ascending) {
    while (low < high) {
        int lo = low;
        int hi = high;
        // A copy, because the swaps below may move the middle row elsewhere.
        const QByteArray pivot = rows[static_cast<std::size_t>((lo + hi) / 2)].key;
        const auto before = [&](const QByteArray& a, const QByteArray& b) {
            return ascending ? Compare(a, b) < 0 : Compare(a, b) > 0;
        };
        while (lo <= hi) {
            while (lo < high && before(rows[static_cast<std::size_t>(lo)].key, pivot)) {
                ++lo;
            }
            while (hi > low && before(pivot, rows[static_cast<std::size_t>(hi)].key)) {
                --hi;
            }
            if (lo <= hi) {
                auto& a = rows[static_cast<std::size_t>(lo)];
                auto& b = rows[static_cast<std::size_t>(hi)];
                // Rows with equal keys are not swapped here, yet the sort is not stable: swaps
                // with other rows can still change their order.
                if (Compare(a.key, b.key) != 0) {
                    std::swap(a, b);
                }
                ++lo;
                --hi;
            }
        }
        if (hi - low < high - lo) {
            if (low < hi) {
                QuickSort(rows, low, hi, ascending);
            }
            low = lo;
        } else {
            if (lo < high) {
                QuickSort(rows, lo, high, ascending);
            }
            high = hi;
        }
    }
}

}  // namespace

int CompareBytes(const QString& a, const QString& b) {
    return Compare(a.toUtf8(), b.toUtf8());
}

void SortFileListRows(std::vector<FileListRow>& rows, int column, bool ascending) {
    if (column < 0 || column >= FileListRow::kColumns || rows.size() < 2) {
        return;
    }
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (auto& r : rows) {
        // Braced initialisers run left to right, so the key is read before the row is moved away.
        // Swapping the two members would take the key from an emptied row.
        keyed.push_back(Keyed{r.texts[static_cast<std::size_t>(column)].toUtf8(), std::move(r)});
    }
    // The upper bound is inclusive, hence the size less one.
    QuickSort(keyed, 0, static_cast<int>(keyed.size()) - 1, ascending);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = std::move(keyed[i].row);
    }
}
