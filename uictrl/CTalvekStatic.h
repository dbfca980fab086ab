// A caption band: the window text centred in light green over dark grey.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QLabel>

class UTRIX_API CTalvekStatic : public QLabel {
    Q_OBJECT

public:
    explicit CTalvekStatic(QWidget* parent = nullptr);
    ~CTalvekStatic() override;

    platform::COLORREF m_textColor = 0x80FF80;
    QString m_fontName = QStringLiteral("굴림");
    int m_fontCharset = 129;
    int m_fontHeight = 12;
    int m_fontWeight = 400;

protected:
    void paintEvent(QPaintEvent* event) override;
};
