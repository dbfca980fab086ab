// The sixteen places of a file playback and the listed files assigned to
// them. Place i (0-based) shows the file of slot i. Slots in use always run
// from the first without a gap: a freed slot's followers move up.
//
// The file search fills them as rows are ticked; the main window's File
// playback reads them (Mask, Path); hosts and tests may assign a slot
// directly with Set.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CFileSlots {
public:
    static constexpr int kSlots = 16;
    static constexpr int kFree = -1;

    // The list row of slot i, or kFree.
    int Item(int slot) const;
    // The file of slot i. Kept after the slot is freed, until it is taken
    // again: only a slot in use (Item != kFree) names a file to play.
    QString Path(int slot) const;
    // Bit i set when slot i is in use, as of the last UpdateMask.
    std::uint16_t Mask() const { return m_wMask; }
    // Recomputes Mask from the slots; true when any is in use.
    bool UpdateMask();

    // The slot holding a row, or -1.
    int SlotOfRow(int row) const;
    // The lowest free slot takes the row; its index, or -1 when all sixteen
    // are in use.
    int Take(int row, const QString& path);
    // Frees the row's slot; every later slot moves up by one. Returns the
    // rows that moved with their new slot indexes (for renumbering), empty
    // when the row held no slot.
    std::vector<std::pair<int, int>> Release(int row);
    // Every slot free; paths kept.
    void FreeAll();
    void Set(int slot, int row, const QString& path);

private:
    std::array<int, kSlots> m_nItem{kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree,
                                    kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree};
    std::array<QString, kSlots> m_strPath;
    std::uint16_t m_wMask = 0;
};
