/*
 * Keeps channel pointers in a fixed array of rows, where null means an empty row and gaps between
 * used rows may remain. The pointers are borrowed: nothing here creates or deletes a channel. Add
 * looks for the channel before it takes a row, AddRun builds on Add, and the two move methods swap
 * neighbouring rows and return the rows to select next.
 */
#include "manager/devices/VirtualRows.h"

#include <algorithm>
#include <set>

CChannelInfo* VirtualRows::At(int row) const {
    return row >= 0 && row < kRows ? m_rows[static_cast<std::size_t>(row)] : nullptr;
}

void VirtualRows::Set(int row, CChannelInfo* channel) {
    if (row >= 0 && row < kRows) {
        m_rows[static_cast<std::size_t>(row)] = channel;
    }
}

// Null is ruled out first, since empty rows hold null and the search would find one.
bool VirtualRows::Contains(const CChannelInfo* channel) const {
    return channel != nullptr && std::find(m_rows.begin(), m_rows.end(), channel) != m_rows.end();
}

bool VirtualRows::HasFreeRow() const {
    return std::find(m_rows.begin(), m_rows.end(), nullptr) != m_rows.end();
}

bool VirtualRows::AnyUsed() const {
    return std::any_of(m_rows.begin(), m_rows.end(), [](CChannelInfo* c) { return c != nullptr; });
}

int VirtualRows::Add(CChannelInfo* channel) {
    if (channel == nullptr) {
        return -1;
    }
    // Two passes, because an empty row may come before the channel's own: with row 2 empty and the
    // channel in row 5, a single pass would store it twice.
    for (int row = 0; row < kRows; ++row) {
        if (m_rows[static_cast<std::size_t>(row)] == channel) {
            return row;
        }
    }
    for (int row = 0; row < kRows; ++row) {
        if (m_rows[static_cast<std::size_t>(row)] == nullptr) {
            m_rows[static_cast<std::size_t>(row)] = channel;
            return row;
        }
    }
    return -1;
}

void VirtualRows::Clear(const CChannelInfo* channel) {
    for (CChannelInfo*& slot : m_rows) {
        if (slot == channel) {
            slot = nullptr;
        }
    }
}

std::vector<bool> VirtualRows::AddRun(const std::vector<CChannelInfo*>& channels) {
    std::vector<bool> ticked(channels.size(), false);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // A null entry ends the run too. With 14 rows used and four new channels the flags are
        // true, true, false, false.
        if (Add(channels[i]) < 0) {
            break;
        }
        ticked[i] = true;
    }
    return ticked;
}

std::vector<int> VirtualRows::MoveUp(const std::vector<int>& selected) {
    const std::set<int> sel(selected.begin(), selected.end());
    std::set<int> after;
    if (sel.size() == 1) {
        const int row = *sel.begin();
        if (row > 0 && row < kRows) {
            std::swap(m_rows[static_cast<std::size_t>(row)],
                      m_rows[static_cast<std::size_t>(row - 1)]);
            return {row - 1};
        }
        return {row};
    }
    if (sel.count(0) != 0) {
        after.insert(0);
    }
    // Ascending order keeps a block together. With A B C D in rows 0 to 3 and rows 2 and 3
    // selected, the swaps give A C B D, then A C D B; the result is rows 1 and 2.
    for (int row = 1; row < kRows; ++row) {
        if (sel.count(row) != 0) {
            std::swap(m_rows[static_cast<std::size_t>(row)],
                      m_rows[static_cast<std::size_t>(row - 1)]);
            after.insert(row - 1);
        }
    }
    return {after.begin(), after.end()};
}

std::vector<int> VirtualRows::MoveDown(const std::vector<int>& selected) {
    const std::set<int> sel(selected.begin(), selected.end());
    std::set<int> after;
    if (sel.size() == 1) {
        const int row = *sel.begin();
        if (row >= 0 && row < kRows - 1) {
            std::swap(m_rows[static_cast<std::size_t>(row)],
                      m_rows[static_cast<std::size_t>(row + 1)]);
            return {row + 1};
        }
        return {row};
    }
    if (sel.count(kRows - 1) != 0) {
        after.insert(kRows - 1);
    }
    // The mirror of MoveUp: for rows 1 and 2, row 2 must swap with 3 before row 1 swaps with 2.
    for (int row = kRows - 2; row >= 0; --row) {
        if (sel.count(row) != 0) {
            std::swap(m_rows[static_cast<std::size_t>(row)],
                      m_rows[static_cast<std::size_t>(row + 1)]);
            after.insert(row + 1);
        }
    }
    return {after.begin(), after.end()};
}

std::vector<CChannelInfo*> VirtualRows::Remove(const std::vector<int>& selected) {
    std::vector<CChannelInfo*> removed;
    for (int row : selected) {
        CChannelInfo* c = At(row);
        // A row selected twice is reported once, as the second look finds it empty; rows out of
        // range are passed over.
        if (c != nullptr) {
            removed.push_back(c);
            Set(row, nullptr);
        }
    }
    return removed;
}
