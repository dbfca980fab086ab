// A combo box of every font face, each entry drawn with its name and/or a
// sample text in that face, in one of five preview styles.
#pragma once

#include "uictrl/UtrixExport.h"

#include "platform/colorref.h"

#include <QComboBox>

class UTRIX_API CFontPreviewCombo : public QComboBox {
    Q_OBJECT

public:
    enum PreviewStyle {
        NAME_ONLY = 0,         // the name in its own face
        NAME_GUI_FONT = 1,     // the name in the combo's font
        NAME_THEN_SAMPLE = 2,  // name, then the sample in the face
        SAMPLE_THEN_NAME = 3,  // sample in the face, then the name
        SAMPLE_ONLY = 4,       // the sample in the face
    };

    explicit CFontPreviewCombo(QWidget* parent = nullptr);
    ~CFontPreviewCombo() override;

    // Lists the faces (one entry each) and selects the first.
    void Init();

    // The entry's height, and for styles 2 and 3 the widest name and sample.
    int MeasureItem(int index);
    // Where the second text of an entry starts (styles 2 and 3): after the
    // widest first text in the list, after the entry's own in the field.
    int SecondTextLeft(int left, int index, bool selectionField) const;
    // The list's width when it drops down.
    int DroppedWidth() const;

    QString m_strSample = QStringLiteral("abcdeABCDE");
    platform::COLORREF m_clrSample = 0x00003C;
    PreviewStyle m_style = NAME_THEN_SAMPLE;
    int m_iFontHeight = 16;
    int m_iMaxNameWidth = 0;
    int m_iMaxSampleWidth = 0;

    QFont FaceFont(const QString& face) const;
    QFont NameFont() const;
    // Draws one entry as the list and the selection field do.
    void DrawEntry(class QPainter& painter, const QRect& rect, int index, bool selected,
                   bool selectionField) const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;
    int FirstTextWidth(int index) const;
};
