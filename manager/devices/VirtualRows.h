// The sixteen rows of a virtual server in its dialog: row n shows the real
// channel that channel n + 1 of the virtual server plays, or nothing. Kept
// apart from the list widget so that the ticking and moving rules can be
// tried from tables.
#pragma once

#include <array>
#include <vector>

class CChannelInfo;

class VirtualRows {
public:
    static constexpr int kRows = 16;

    CChannelInfo* At(int row) const;
    void Set(int row, CChannelInfo* channel);
    bool Contains(const CChannelInfo* channel) const;
    bool HasFreeRow() const;
    bool AnyUsed() const;

    // Puts the channel in the first empty row; a channel already in a row
    // keeps it. The row, or -1 when every row is taken.
    int Add(CChannelInfo* channel);
    // Empties every row that holds the channel.
    void Clear(const CChannelInfo* channel);

    // Ticks the channels of one server in order while empty rows remain; the
    // first that finds none ends the run. One flag per channel: ticked (in a
    // row, new or already) or not.
    std::vector<bool> AddRun(const std::vector<CChannelInfo*>& channels);

    // Moves the selected rows one place; a single selected row at the edge
    // stays. Several rows move one by one: up from the second row down, down
    // from the fifteenth row up. The rows selected afterwards.
    std::vector<int> MoveUp(const std::vector<int>& selected);
    std::vector<int> MoveDown(const std::vector<int>& selected);
    // Empties the selected rows; the channels they held.
    std::vector<CChannelInfo*> Remove(const std::vector<int>& selected);

private:
    std::array<CChannelInfo*, kRows> m_rows{};
};
