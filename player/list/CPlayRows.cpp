/*
 * Moves rows between waiting, playing, played and unchecked by changing their images, with the
 * current row as the anchor for searches. Play or a double click names the row to open, and the
 * caller reports back through Opened, DoubleClickOpened or OpenFailed, so a row becomes current
 * before its file is known to open. Waiting is the one image a search accepts, which keeps played
 * rows from being found again until something sets them back. A current row of -1 means none.
 */
#include "player/list/CPlayRows.h"

using namespace player;

void CPlayRows::Reset(int count) {
    m_rows.assign(static_cast<std::size_t>(count < 0 ? 0 : count), Row{});
    m_nCurrent = -1;
    m_nState = kPlayStopped;
    m_bForward = true;
    m_bAllChecked = false;
}

void CPlayRows::Select(int row, bool selected) {
    if (row >= 0 && row < Count()) {
        RowAt(row).selected = selected;
    }
}

void CPlayRows::SetChecked(int row, bool checked, int image) {
    RowAt(row).checked = checked;
    RowAt(row).image = image;
}

// Starts at from itself, so a caller may pass the current row: it is taken again if it still
// waits. When nothing is found, the current row and its image stay as they were.
int CPlayRows::FindNextChecked(int from) {
    const int step = m_bForward ? 1 : -1;
    for (int r = from; r >= 0 && r < Count(); r += step) {
        if (At(r).checked && At(r).image == kRowWaiting) {
            if (m_nCurrent >= 0 && m_nCurrent < Count() && m_nCurrent != r) {
                RowAt(m_nCurrent).image = kRowPlayed;
            }
            m_nCurrent = r;
            return r;
        }
    }
    return -1;
}

bool CPlayRows::PlayDirection(bool forward) {
    if (m_nCurrent < 0 || m_nState == kPlayStopped) {
        return false;
    }
    const int step = forward ? 1 : -1;
    // With five checked rows and row 2 current after 0 and 1 played, turning backward makes 1 and
    // 0 wait again, so the next searches find 1, then 0. Rows on the other side keep their images.
    for (int r = m_nCurrent + step; r >= 0 && r < Count(); r += step) {
        if (At(r).checked && At(r).image == kRowPlayed) {
            RowAt(r).image = kRowWaiting;
        }
    }
    m_bForward = forward;
    m_nState = forward ? kPlayForward : kPlayBackward;
    RowAt(m_nCurrent).image = forward ? kRowPlayingForward : kRowPlayingBackward;
    return true;
}

int CPlayRows::Play(bool* resumed) {
    *resumed = false;
    if (m_nState == kPlayPaused && m_nCurrent >= 0) {
        *resumed = true;
        m_nState = m_bForward ? kPlayForward : kPlayBackward;
        RowAt(m_nCurrent).image = m_bForward ? kRowPlayingForward : kRowPlayingBackward;
        return -1;
    }
    const int from = m_nCurrent >= 0 ? m_nCurrent : (m_bForward ? 0 : Count() - 1);
    const int row = FindNextChecked(from);
    if (row >= 0 && m_nState == kPlayStopped) {
        m_nState = kPlayForward;
    }
    return row;
}

void CPlayRows::Opened() {
    if (m_nCurrent >= 0) {
        RowAt(m_nCurrent).image = m_bForward ? kRowPlayingForward : kRowPlayingBackward;
    }
}

void CPlayRows::Pause() {
    m_nState = kPlayPaused;
    if (m_nCurrent >= 0) {
        RowAt(m_nCurrent).image = kRowPaused;
    }
}

void CPlayRows::Stop() {
    m_bForward = true;
    m_bAllChecked = false;
    m_nState = kPlayStopped;
    for (Row& r : m_rows) {
        if (r.checked) {
            r.checked = false;
            r.image = kRowNotChecked;
        }
    }
    m_nCurrent = -1;
}

int CPlayRows::OpenFailed() {
    if (m_nCurrent < 0) {
        return -1;
    }
    // Marked played first, so the search that starts on this very row passes over it: with rows 0
    // to 2 waiting and 0 failing, 1 is returned.
    RowAt(m_nCurrent).image = kRowPlayed;
    return FindNextChecked(m_nCurrent);
}

bool CPlayRows::CheckAll() {
    m_bAllChecked = !m_bAllChecked;
    bool currentUnchecked = false;
    for (int r = 0; r < Count(); ++r) {
        // A current row that is playing, paused or played keeps its check and image; one still
        // waiting or unchecked follows the others.
        if (r == m_nCurrent && At(r).image != kRowWaiting && At(r).image != kRowNotChecked) {
            continue;
        }
        if (m_bAllChecked) {
            SetChecked(r, true, kRowWaiting);
        } else {
            currentUnchecked = currentUnchecked || r == m_nCurrent;
            SetChecked(r, false, kRowNotChecked);
        }
    }
    return currentUnchecked;
}

void CPlayRows::CheckSelected() {
    for (int r = 0; r < Count(); ++r) {
        if (!At(r).selected) {
            continue;
        }
        if (r == m_nCurrent) {
            if (At(r).image != kRowNotChecked) {
                continue;
            }
            m_nCurrent = -1;
        }
        SetChecked(r, true, kRowWaiting);
    }
}

bool CPlayRows::UncheckSelected() {
    bool currentUnchecked = false;
    for (int r = 0; r < Count(); ++r) {
        if (!At(r).selected) {
            continue;
        }
        if (r == m_nCurrent) {
            // A playing or paused current row stays checked; taking the check from a played or
            // waiting one is reported to the caller.
            if (At(r).image != kRowPlayed && At(r).image != kRowWaiting) {
                continue;
            }
            currentUnchecked = true;
        }
        SetChecked(r, false, kRowNotChecked);
    }
    return currentUnchecked;
}

void CPlayRows::CheckBoxClicked(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    if (row == m_nCurrent) {
        return;  // the current row keeps its check
    }
    const bool wasChecked = At(row).checked;
    SetChecked(row, !wasChecked, wasChecked ? kRowNotChecked : kRowWaiting);
}

int CPlayRows::DoubleClicked(int row, bool onCheckBox) {
    if (row < 0 || row >= Count()) {
        return -1;
    }
    if (row == m_nCurrent) {
        RowAt(row).checked = !onCheckBox;
    } else {
        if (m_nCurrent >= 0 && m_nState != kPlayStopped) {
            RowAt(m_nCurrent).image = kRowPlayed;
        }
        SetChecked(row, true, kRowWaiting);
        // Current before the file opens, so that OpenFailed can mark this row and search on from
        // it.
        m_nCurrent = row;
    }
    return row;
}

void CPlayRows::DoubleClickOpened() {
    m_nState = m_bForward ? kPlayForward : kPlayBackward;
    Opened();
}
