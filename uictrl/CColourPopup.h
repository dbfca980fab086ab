// The colour picker's pop-up: 40 named colours in an 8 x 5 grid, with an
// optional "Automatic" cell above and "More Colors..." cell below.
#pragma once

#include "uictrl/ColourPopupLogic.h"
#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include "platform/notice.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// wParam the colour; lParam 0 from the popup, the picker's id to the parent.
constexpr unsigned WM_COLOUR_SELCHANGE = platform::WM_USER + 1001;
constexpr unsigned WM_COLOUR_DROPDOWN = platform::WM_USER + 1002;
constexpr unsigned WM_COLOUR_CLOSEUP = platform::WM_USER + 1003;
constexpr unsigned WM_COLOUR_SELENDOK = platform::WM_USER + 1004;
constexpr unsigned WM_COLOUR_SELENDCANCEL = platform::WM_USER + 1005;

class UTRIX_API CColourPopup : public QWidget {
    Q_OBJECT

public:
    // The system colour dialog: the chosen colour, or nothing when cancelled.
    using ColourDialog =
        std::function<std::optional<utrix::COLORREF>(utrix::COLORREF initial, QWidget* owner)>;

    CColourPopup();
    // Opens at p (screen coordinates) at once, reporting to picker.
    CColourPopup(QPoint p, utrix::COLORREF crColour, QWidget* picker,
                 const QString& defaultText = QString(), const QString& customText = QString());
    ~CColourPopup() override;

    bool Create(QPoint p, utrix::COLORREF crColour, QWidget* picker,
                const QString& defaultText = QString(), const QString& customText = QString());

    static utrix::COLORREF GetColour(int index) { return utrix::ColourEntry(index).crColour; }
    static QString GetColourName(int index) {
        return QString::fromLatin1(utrix::ColourEntry(index).szName);
    }

    int CurrentCell() const { return m_nCurrentSel; }
    int ChosenCell() const { return m_nChosenColourSel; }
    utrix::COLORREF CurrentColour() const { return m_crColour; }
    QRect CellRect(int index) const;
    QRect GetCellRect(int index) const { return CellRect(index); }
    // Row and column of a grid cell; -1 outside the grid.
    static int GetRow(int index) {
        return index >= 0 && index < utrix::kColourCount ? index / utrix::kColourColumns : -1;
    }
    static int GetColumn(int index) {
        return index >= 0 && index < utrix::kColourCount ? index % utrix::kColourColumns : -1;
    }
    // The grid index of a row and column, or the text cell's index (-2, -3)
    // when either names one that exists; else -1.
    int GetIndex(int row, int column) const;

    // Replaces the system colour dialog (tests, or hosts with their own).
    static void SetColourDialog(ColourDialog dialog);

protected:
    void Initialise();
    void SetWindowSize();
    void ChangeSelection(int index);
    void EndSelection(unsigned notice);
    int HitCell(QPoint p) const;

    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void DrawCell(class QPainter& p, int index);

    int m_nBoxSize = 18;
    int m_nMargins = 2;
    int m_nCurrentSel = utrix::kCellNone;
    int m_nChosenColourSel = utrix::kCellNone;
    utrix::COLORREF m_crInitialColour = 0;
    utrix::COLORREF m_crColour = 0;
    QPointer<QWidget> m_pParent;
    QString m_strDefaultText;
    QString m_strCustomText;
    QRect m_DefaultTextRect;
    QRect m_CustomTextRect;
    bool m_bEnded = false;
};
