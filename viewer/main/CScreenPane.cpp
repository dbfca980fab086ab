/*
 * Builds a cell's logo picture and passes rectangle and visibility on to it. Before Create has run
 * there is no picture: SetRect then only keeps the numbers and Show does nothing.
 */
#include "viewer/main/CScreenPane.h"

#include "uictrl/CImageView.h"

#include <QFrame>

void CScreenPane::Create(QWidget* parent, const QString& programFolder, const QString& logoPath,
                         int place) {
    m_nPlaceIndex = place;
    m_pView = new CImageView(programFolder, logoPath, parent);
    m_pView->setObjectName(QStringLiteral("logo_%1").arg(place));
    m_pView->setGeometry(QRect());
    m_pView->SetPlaceIndex(place);
    m_pView->LoadImageA(QString());
    m_pView->show();
}

void CScreenPane::SetRect(int x, int y, int cx, int cy) {
    m_nX = x;
    m_nY = y;
    m_nCX = cx;
    m_nCY = cy;
    if (m_pView != nullptr) {
        m_pView->SetShowRect(x, y, cx, cy);
    }
}

void CScreenPane::Show(bool show) {
    if (m_pView != nullptr) {
        m_pView->setVisible(show);
    }
}

bool CScreenPane::IsShown() const {
    // Qt's isVisible is also false while a parent is hidden.
    return m_pView != nullptr && m_pView->isVisible();
}
