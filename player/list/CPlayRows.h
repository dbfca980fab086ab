// The player's list as rows with a check mark and a state image, the current
// row, the play state and the direction: what every button, check-box click,
// double click and end of file does to them. The window mirrors the images
// and check marks into its list control and opens the file of the row this
// logic names.
#pragma once

#include <vector>

namespace player {

// List images (column 1).
enum RowImage {
    kRowPlayed = 0,
    kRowPlayingForward = 1,
    kRowWaiting = 2,
    kRowPaused = 3,
    kRowPlayingBackward = 4,
    kRowNotChecked = 5,
};

enum PlayState {
    kPlayBackward = 2,
    kPlayPaused = 3,
    kPlayStopped = 4,
    kPlayForward = 5,
};

}  // namespace player

class CPlayRows {
public:
    struct Row {
        bool checked = false;
        int image = player::kRowNotChecked;
        bool selected = false;
    };

    // count rows, none checked; stopped, forward.
    void Reset(int count);
    int Count() const { return static_cast<int>(m_rows.size()); }
    const Row& At(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    void Select(int row, bool selected);

    int Current() const { return m_nCurrent; }
    int State() const { return m_nState; }
    bool Forward() const { return m_bForward; }
    bool AllChecked() const { return m_bAllChecked; }

    // From row n in the direction: the first checked row that waits (image
    // 2), made current; the previous current row shows played. -1 when none.
    int FindNextChecked(int from);

    // Play Forward / Play Backward: false (nothing done) without a current
    // row or when stopped. Played rows on the new side wait again.
    bool PlayDirection(bool forward);
    // Play: -1 when play just resumes from pause (or nothing is left); else
    // the row to open, already current.
    int Play(bool* resumed);
    void Pause();
    void Stop();
    // After the current row's file opened: it shows playing in the direction.
    void Opened();
    // The file of the current row could not be played: it shows played, and
    // the next checked row in the direction is returned (-1 when none).
    int OpenFailed();
    // The current row's file ended: as OpenFailed.
    int FileEnded() { return OpenFailed(); }

    // Check all / none. True when the current row was unchecked (stop).
    bool CheckAll();
    // The selected rows checked.
    void CheckSelected();
    // The selected rows unchecked. True when the current row was unchecked.
    bool UncheckSelected();
    // A click that toggled a row's check box.
    void CheckBoxClicked(int row);
    // A double click: on the check box (the current row is unchecked) or on
    // the label (checked). Returns the row to open, now current; -1 for a
    // row that does not exist.
    int DoubleClicked(int row, bool onCheckBox);
    // Once a double-clicked row opened: it plays in the direction.
    void DoubleClickOpened();

private:
    Row& RowAt(int row) { return m_rows[static_cast<std::size_t>(row)]; }
    void SetChecked(int row, bool checked, int image);

    std::vector<Row> m_rows;
    int m_nCurrent = -1;
    int m_nState = player::kPlayStopped;
    bool m_bForward = true;
    bool m_bAllChecked = false;
};
