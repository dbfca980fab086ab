// An owner-drawn button showing a colour swatch and a drop-down arrow; a click
// opens the colour popup. Reports to its parent with the WM_COLOUR_ notices.
#pragma once

#include "uictrl/CColourPopup.h"
#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include <QPointer>
#include <QPushButton>

class UTRIX_API CColourPicker : public QPushButton {
    Q_OBJECT

public:
    explicit CColourPicker(QWidget* parent = nullptr);
    CColourPicker(bool unused, QWidget* parent);
    ~CColourPicker() override;

    utrix::COLORREF GetColour() const;
    void SetColour(utrix::COLORREF c);
    void SetBkColour(utrix::COLORREF c);
    utrix::COLORREF GetBkColour() const { return m_crColourBk; }
    void SetTextColour(utrix::COLORREF c);
    utrix::COLORREF GetTextColour() const { return m_crColourText; }

    // An empty text removes that cell from the popup.
    void SetDefaultText(const QString& text = QString()) { m_strDefaultText = text; }
    void SetCustomText(const QString& text = QString()) { m_strCustomText = text; }
    void SetTrackSelection(bool track) { m_bTrackSelection = track; }
    bool GetTrackSelection() const { return m_bTrackSelection; }
    void SetSelectionMode(unsigned mode) { m_nSelectionMode = mode; }
    unsigned GetSelectionMode() const { return m_nSelectionMode; }

    // For hosts that must store a real colour: choosing "Automatic" then
    // stands for this colour, in the picker and in every notice, instead of
    // 0xFF000000. kColorAuto (the start) keeps the plain automatic value.
    void SetAutomaticColour(utrix::COLORREF c) { m_crAutomatic = c; }
    utrix::COLORREF GetAutomaticColour() const { return m_crAutomatic; }

    bool IsPopupOpen() const { return m_bActive; }
    CColourPopup* Popup() const { return m_pPopup; }

    QSize sizeHint() const override;

protected:
    void SetWindowSize();
    void OpenPopup();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Notify(unsigned message, utrix::COLORREF c);
    utrix::COLORREF Resolve(utrix::COLORREF c) const;
    int ArrowSide() const;

    bool m_bActive = false;
    bool m_bTrackSelection = false;
    bool m_bUnused = false;
    utrix::COLORREF m_crColourBk;
    utrix::COLORREF m_crColourText;
    utrix::COLORREF m_crBeforeChoice = 0;
    utrix::COLORREF m_crAutomatic = utrix::kColorAuto;
    unsigned m_nSelectionMode = 2;
    QString m_strDefaultText;
    QString m_strCustomText;
    QPointer<CColourPopup> m_pPopup;
};
