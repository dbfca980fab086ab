/*
 * Keeps which list row and file hold each of the sixteen places. Take fills the first free slot
 * and Release closes the gap it leaves, so used slots stay contiguous. The mask is a separate
 * snapshot that changes only in UpdateMask.
 */
#include "viewer/search/CFileSlots.h"

namespace {

bool InRange(int slot) {
    return slot >= 0 && slot < CFileSlots::kSlots;
}

}  // namespace

int CFileSlots::Item(int slot) const {
    return InRange(slot) ? m_nItem[static_cast<std::size_t>(slot)] : kFree;
}

QString CFileSlots::Path(int slot) const {
    return InRange(slot) ? m_strPath[static_cast<std::size_t>(slot)] : QString();
}

bool CFileSlots::UpdateMask() {
    m_wMask = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (m_nItem[static_cast<std::size_t>(i)] != kFree) {
            m_wMask = static_cast<std::uint16_t>(m_wMask | (1u << i));
        }
    }
    return m_wMask != 0;
}

int CFileSlots::SlotOfRow(int row) const {
    // Free slots store this same value, so without the check a row of -1 would match the first
    // free slot.
    if (row == kFree) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (m_nItem[static_cast<std::size_t>(i)] == row) {
            return i;
        }
    }
    return -1;
}

int CFileSlots::Take(int row, const QString& path) {
    for (int i = 0; i < kSlots; ++i) {
        if (m_nItem[static_cast<std::size_t>(i)] == kFree) {
            Set(i, row, path);
            return i;
        }
    }
    return -1;
}

std::vector<std::pair<int, int>> CFileSlots::Release(int row) {
    std::vector<std::pair<int, int>> moved;
    const int slot = SlotOfRow(row);
    if (slot < 0) {
        return moved;
    }
    // With rows 4, 7 and 9 in slots 0 to 2, releasing row 4 returns (7, 0) and (9, 1).
    for (int i = slot; i + 1 < kSlots; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_nItem[at] = m_nItem[at + 1];
        m_strPath[at] = m_strPath[at + 1];
        if (m_nItem[at] != kFree) {
            moved.emplace_back(m_nItem[at], i);
        }
    }
    // The loop never clears the last slot, which would otherwise repeat its row after a full set
    // shifts.
    m_nItem[kSlots - 1] = kFree;
    return moved;
}

void CFileSlots::FreeAll() {
    m_nItem.fill(kFree);
}

void CFileSlots::Set(int slot, int row, const QString& path) {
    if (!InRange(slot)) {
        return;
    }
    m_nItem[static_cast<std::size_t>(slot)] = row;
    m_strPath[static_cast<std::size_t>(slot)] = path;
}
