// The print dialog of a tile's picture: a copy of the live or gateway
// window's current picture, previewed with its caption line ("<channel> CH :
// <time>"), printed on one page with that caption and a free text in a font,
// size, effects and colour of the operator's choice. Placement on the page
// is printlayout::ComputePageLayout.
#pragma once

#include "platform/colorref.h"
#include "viewer/search/PrintLayout.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CColourPicker;
class CFontPreviewCombo;
class CKVXLiveWnd;
class IGatePictureSource;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace platform {
class Settings;
}

class CPrintImageDlg : public QDialog {
public:
    enum { IDD = 147 };
    enum {
        IDC_PREVIEW = 1091,
        IDC_TEXT = 1101,
        IDC_ZOOM = 1104,
        IDC_ALIGN_LEFT = 1105,
        IDC_ALIGN_CENTRE = 1106,
        IDC_CAPTION_ON = 1108,
        IDC_SIZE = 1110,
        IDC_CHANNEL_INFO = 1111,
        IDC_FONT = 1112,
        IDC_BOLD = 1113,
        IDC_ITALIC = 1114,
        IDC_UNDERLINE = 1115,
        IDC_CAPTION = 1116,
        IDC_SIZE_X = 1117,
        IDC_SIZE_Y = 1118,
        IDC_COLOUR = 1119,
        IDC_ALIGN_RIGHT = 1120,
        IDC_PRINT = 1141,
        IDC_PICTURE_GROUP = 1225,
        IDC_ZOOM_GROUP = 1226,
        IDC_ALIGN_GROUP = 1227,
        IDC_TEXT_GROUP = 1228,
        IDC_FONT_GROUP = 1229,
        IDC_FONT_LABEL = 1230,
        IDC_SIZE_LABEL = 1231,
        IDC_EFFECT_LABEL = 1232,
        IDC_COLOUR_LABEL = 1233,
        IDC_REFRESH = 1244,
        IDC_CANCEL = 2,
    };

    // The copy buffer: room for the largest picture a tile can hold, with
    // a margin; a larger copy is refused.
    static constexpr std::size_t kPictureBytes = 1659136;
    // The print job's name.
    static const char* const kDocumentName;

    // On a live tile or a gateway tile; the window must outlive the dialog.
    // settings gives the font to start with (FontName).
    CPrintImageDlg(CKVXLiveWnd* liveWnd, const platform::Settings& settings,
                   QWidget* parent = nullptr);
    CPrintImageDlg(IGatePictureSource* gateWnd, const platform::Settings& settings,
                   QWidget* parent = nullptr);
    ~CPrintImageDlg() override;

    // Chooses the printer before a print; false stands for Cancel. By
    // default the print dialog; tools and tests print to a file instead.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
    void SetPrinterChooser(PrinterChooser chooser) { m_chooser = std::move(chooser); }
    // The default chooser: the print dialog, without selection or page
    // range choices; it offers a file only for a printer set to PDF (a
    // system without printers).
    static bool RunPrintDialog(QPrinter& printer, QWidget* parent);
    // Where a print goes on a system without printers.
    QString PdfFileName() const;

    // Button 1244: a new copy of the window's picture, then the preview.
    void OnRefresh();
    // Button 1141. True when a page was printed; false when the values were
    // refused, the printer was not chosen or the job failed.
    bool OnPrint();

    // Fills the controls from the members (save false) or takes the
    // controls' values into the members (save true); false when the zoom
    // field holds no integer (the operator is told).
    bool UpdateData(bool save);

    // The page for the current members.
    printlayout::PageLayout PageLayout() const;
    // Draws the page on a painter whose units are 0.01 mm from the sheet's
    // top-left corner.
    void DrawPage(class QPainter& painter) const;

    int PictureWidth() const { return m_nWidth; }
    int PictureHeight() const { return m_nHeight; }
    const QString& TimeText() const { return m_strTime; }
    int Channel() const { return m_nChannel; }
    // The picture as copied, rows from the top; null without one.
    QImage Picture() const;

    // Members as the controls show them (after UpdateData).
    QString m_strCaption;
    QString m_strText;
    platform::COLORREF m_crText = 0;
    int m_bBold = 0;
    int m_bItalic = 0;
    int m_bUnderline = 0;
    int m_nAlign = printlayout::kCentre;
    int m_bCaption = 1;
    int m_nZoom = 100;
    QString m_strSizeX;
    QString m_strSizeY;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    CPrintImageDlg(CKVXLiveWnd* liveWnd, IGatePictureSource* gateWnd,
                   const platform::Settings& settings, QWidget* parent);
    void BuildControls();
    void OnInitDialog(const platform::Settings& settings);
    // UpdateData(true), telling the operator of a bad zoom only when report.
    bool TakeValues(bool report);
    // Copies the window's picture with its time text and channel.
    void TakePicture();
    // Redraws the preview and refreshes the size labels and caption line.
    void Preview();
    void OnZoomKeyUp();
    // The selected face and point size.
    QString SelectedFace() const;
    int SelectedSize() const;
    bool Print(QPrinter& printer) const;

    CKVXLiveWnd* m_pLiveWnd = nullptr;
    IGatePictureSource* m_pGateWnd = nullptr;
    std::vector<std::uint8_t> m_picture;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBytesPerPixel = 3;
    QString m_strTime;
    int m_nChannel = 0;
    // The snapshot folder, where a PDF goes by default.
    QString m_strPdfFolder;
    PrinterChooser m_chooser;

    QGroupBox* m_pPictureGroup = nullptr;
    QLabel* m_pPreview = nullptr;
    QLineEdit* m_pCaption = nullptr;
    QCheckBox* m_pCaptionOn = nullptr;
    QCheckBox* m_pChannelInfo = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QGroupBox* m_pZoomGroup = nullptr;
    QLineEdit* m_pZoom = nullptr;
    QLabel* m_pSizeX = nullptr;
    QLabel* m_pSizeY = nullptr;
    QGroupBox* m_pAlignGroup = nullptr;
    QRadioButton* m_pAlign[3] = {nullptr, nullptr, nullptr};
    QButtonGroup* m_pAlignButtons = nullptr;
    QGroupBox* m_pTextGroup = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QGroupBox* m_pFontGroup = nullptr;
    QLabel* m_pFontLabel = nullptr;
    CFontPreviewCombo* m_pFontList = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QComboBox* m_pSizeList = nullptr;
    QLabel* m_pEffectLabel = nullptr;
    QCheckBox* m_pBold = nullptr;
    QCheckBox* m_pItalic = nullptr;
    QCheckBox* m_pUnderline = nullptr;
    QLabel* m_pColourLabel = nullptr;
    CColourPicker* m_pColour = nullptr;
    QPushButton* m_pPrint = nullptr;
    QPushButton* m_pCancel = nullptr;
};
