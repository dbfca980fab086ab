// A button drawn from up to three images (normal, pressed, disabled) with a
// text on top.
#pragma once

#include "uictrl/UtrixExport.h"
#include "uictrl/UtrixSupport.h"

#include <QAbstractButton>
#include <QFont>
#include <QImage>
#include <QList>

class UTRIX_API CImageTextButton : public QAbstractButton {
    Q_OBJECT

public:
    // DrawText flags understood by SetTextPosition.
    static constexpr unsigned DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                              DT_SINGLELINE = 0x20;

    explicit CImageTextButton(QWidget* parent = nullptr);
    ~CImageTextButton() override;

    // Resource ids; pressed and disabled may be 0.
    void SetButtonImg(unsigned normal, unsigned pressed = 0, unsigned disabled = 0);
    void SetButtonImages(const QList<QImage>& images);
    void SetButtonText(const QString& text);
    void SetTextPosition(unsigned format) { m_nFormat = format; }
    void SetTextColor(const utrix::COLORREF& normal, const utrix::COLORREF& disabled);
    void SetFont(const QString& face, int height);

    // Which image shows: 2 disabled (with three images), 1 pressed (with at
    // least two), else 0.
    static int ImageIndex(int count, bool enabled, bool pressed);
    static Qt::Alignment AlignmentFor(unsigned format);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<QImage> m_images;
    QRect m_rcImage;
    QString m_strText;
    utrix::COLORREF m_crText = 0xFFFFFF;
    utrix::COLORREF m_crDisabled = 0xFFFFFF;
    unsigned m_nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    QFont m_font;
    bool m_bFont = false;
};
