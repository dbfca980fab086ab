// A caption band: the window text in white with a soft shadow over a cached
// background of blue bands (pale at the right, pure blue at the left) and an
// optional constant text in yellow at the right.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QImage>
#include <QLabel>

class UTRIX_API CPrefsStatic : public QLabel {
    Q_OBJECT

public:
    explicit CPrefsStatic(QWidget* parent = nullptr);
    ~CPrefsStatic() override;

    // Painted into the background when it is first made; later calls show
    // only after the control is made again.
    void SetConstantText(const QString& text) { m_constantText = text; }

    platform::COLORREF m_textColor = 0xFFFFFF;
    QString m_fontName;
    int m_fontCharset = 0;
    int m_fontHeight = 18;
    int m_fontWeight = 400;

    // The band background of a client size, without the constant text.
    static QImage MakeBands(int width, int height);
    const QImage& CaptionBitmap() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void MakeCaptionBitmap();

private:
    QString m_constantText;
    QImage m_caption;
};
