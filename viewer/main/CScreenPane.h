// A logo pane of the main window: the picture shown in a cell that has no
// live or gateway window to show. Places 0-15 stand behind a tab's places;
// 16 and 17 only fill the last two cells of the second 3 x 3 page.
#pragma once

#include <QString>

class CImageView;
class QWidget;

class CScreenPane {
public:
    CScreenPane() = default;
    CScreenPane(const CScreenPane&) = delete;
    CScreenPane& operator=(const CScreenPane&) = delete;

    // Makes the pane's picture as a child of `parent`, named logo_<place>.
    void Create(QWidget* parent, const QString& programFolder, const QString& logoPath, int place);

    void SetRect(int x, int y, int cx, int cy);
    void Show(bool show);
    bool IsShown() const;
    CImageView* View() const { return m_pView; }

    int m_nPlaceIndex = -1;
    int m_nX = 0;
    int m_nY = 0;
    int m_nCX = 0;
    int m_nCY = 0;

private:
    CImageView* m_pView = nullptr;
};
