// A flat coloured button with a centred caption, a coloured status frame, a
// time text and a database row index; the record search's time cells.
#pragma once

#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include <QPushButton>
#include <QString>

#include <optional>

class UTRIX_API CButtonCol : public QPushButton {
    Q_OBJECT

public:
    explicit CButtonCol(QWidget* parent = nullptr);
    ~CButtonCol() override;

    void SetStatus(int status) { m_nStatus = status; }
    int GetStatus() const { return m_nStatus; }
    void SetColBkg(utrix::COLORREF c) { m_colBkg = c; }
    utrix::COLORREF GetColBkg() const { return m_colBkg; }
    void SetColText(utrix::COLORREF c) { m_colText = c; }
    utrix::COLORREF GetColText() const { return m_colText; }
    void SetTime(QString time) { m_strTime = std::move(time); }
    QString GetTime() const { return m_strTime; }
    void SetDBIndex(int index) { m_nDBIndex = index; }
    int GetDBIndex() const { return m_nDBIndex; }

    // The backup program shows status 1 in green rather than red; it says so
    // once at start-up.
    static void SetBackupColours(bool backup);

    // The frame colour of a status: none for 0; a value outside 1..3 draws
    // with the plain outline colour (black).
    static std::optional<utrix::COLORREF> StatusColour(int status, bool backup);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_nDBIndex = -1;
    int m_nStatus = 0;
    QString m_strTime;
    utrix::COLORREF m_colBkg;
    utrix::COLORREF m_colText;
};
