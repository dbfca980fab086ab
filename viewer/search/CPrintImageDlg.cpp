/*
 * Prints one picture on a single page, with a caption and free text, taken from either a live
 * window or a gateway window. The constructor builds the controls, copies the current frame into
 * m_picture and shows it. After that values move both ways: TakeValues reads the controls into the
 * members, and UpdateData(false) writes the members back. Preview does the first and then the
 * second. OnPrint reads the controls once more, lets the chooser set up the printer, and Print
 * draws the page in units of 0.01 mm. Preview and paper use the same held copy until OnRefresh
 * takes another.
 */
#include "viewer/search/CPrintImageDlg.h"

#include "common/db/CUiStringTable.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "platform/settings.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CFontPreviewCombo.h"
#include "uictrl/FontFaces.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/search/IGatePictureSource.h"
#include "viewer/search/PrintText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <ctime>

using utrix::SetControlId;

const char* const CPrintImageDlg::kDocumentName = "이미지/텍스트 출력";

namespace {

// The size list, in points.
const char* const kSizes[] = {"10", "12", "14", "16", "18", "20"};
// What the dialog says when the zoom field holds no integer, as the dialog
// framework of the original platform did.
const char kNotAnInteger[] = "정수를 입력하십시오.";
// A face name as a printer font takes it: at most 31 characters.
constexpr int kFaceLength = 31;
constexpr int kPreviewWidth = 352;
constexpr int kPreviewHeight = 240;
// Layout units (0.01 mm) per inch.
constexpr double kUnitsPerInch = 2540.0;

// Hands the control back with its own type, so that creating it, giving it an id and storing it
// fit into one expression.
template <class W>
W* Named(W* w, int id) {
    SetControlId(w, id);
    return w;
}

// Enter must not press a button of this dialog: it has no OK.
QPushButton* PlainButton(QPushButton* b) {
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The time is written with hyphens because this text also becomes part of the name in PdfFileName,
// and Windows allows no colon in a file name.
QString FormatTime(std::time_t t) {
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t))
        .toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QRectF ToRect(const printlayout::PageRect& r) {
    return QRectF(static_cast<qreal>(r.left), static_cast<qreal>(r.top),
                  static_cast<qreal>(r.Width()), static_cast<qreal>(r.Height()));
}

// The painter is scaled to page units when this font is used, so one "pixel" here is 0.01 mm: a
// height of -500 gives an em of 5 mm. A height of 0 becomes 1, as Qt takes no pixel size below
// that.
QFont PrintFont(const QString& face, int height, int weight, bool italic, bool underline) {
    QFont font(face.left(kFaceLength));
    font.setStyleHint(QFont::SansSerif);
    font.setFixedPitch(false);
    // A negative height asks for the character height (the em) in page units.
    font.setPixelSize(height < 0 ? -height : (height > 0 ? height : 1));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

}  // namespace

// The job is a single page without a selection, so the choices of a range are switched off. The
// output format must be set on the printer before this runs, because it decides whether printing
// to a file is offered.
bool CPrintImageDlg::RunPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The file choice stays hidden, except on a system that knows no
    // printer: there the page goes into a PDF file, or nothing could be
    // printed at all.
    dialog.setOption(QAbstractPrintDialog::PrintToFile,
                     printer.outputFormat() == QPrinter::PdfFormat);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

CPrintImageDlg::CPrintImageDlg(CKVXLiveWnd* liveWnd, const platform::Settings& settings,
                               QWidget* parent)
    : CPrintImageDlg(liveWnd, nullptr, settings, parent) {}

CPrintImageDlg::CPrintImageDlg(IGatePictureSource* gateWnd, const platform::Settings& settings,
                               QWidget* parent)
    : CPrintImageDlg(nullptr, gateWnd, settings, parent) {}

// Both public constructors end here, each with one source left null, and TakePicture picks the one
// that is set. The sources are borrowed. BuildControls must come first, since OnInitDialog writes
// into the controls. RunPrintDialog is only the starting value of m_chooser, through which OnPrint
// calls it.
CPrintImageDlg::CPrintImageDlg(CKVXLiveWnd* liveWnd, IGatePictureSource* gateWnd,
                               const platform::Settings& settings, QWidget* parent)
    : QDialog(parent), m_pLiveWnd(liveWnd), m_pGateWnd(gateWnd), m_chooser(RunPrintDialog) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    BuildControls();
    OnInitDialog(settings);
}

CPrintImageDlg::~CPrintImageDlg() = default;

// Most controls are made without a parent; they get one when the layout they are added to belongs
// to a widget, and are deleted with it.
void CPrintImageDlg::BuildControls() {
    m_pPictureGroup = Named(new QGroupBox(this), IDC_PICTURE_GROUP);
    m_pPreview = Named(new QLabel, IDC_PREVIEW);
    m_pPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_pPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pPreview->setLineWidth(0);
    // The label paints its own black background, so it stays a black field when Preview clears it
    // for want of a picture.
    m_pPreview->setAutoFillBackground(true);
    QPalette dark = m_pPreview->palette();
    dark.setColor(QPalette::Window, Qt::black);
    m_pPreview->setPalette(dark);
    m_pCaption = Named(new QLineEdit, IDC_CAPTION);
    m_pCaptionOn = Named(new QCheckBox, IDC_CAPTION_ON);
    m_pChannelInfo = Named(new QCheckBox, IDC_CHANNEL_INFO);
    m_pRefresh = PlainButton(Named(new QPushButton, IDC_REFRESH));
    auto* picture = new QGridLayout(m_pPictureGroup);
    picture->addWidget(m_pPreview, 0, 0, 1, 3);
    picture->addWidget(m_pCaption, 1, 0, 1, 3);
    picture->addWidget(m_pCaptionOn, 2, 0);
    picture->addWidget(m_pChannelInfo, 2, 1);
    picture->addWidget(m_pRefresh, 2, 2);
    // It has to be clicked and not toggled: Preview sets this box itself through UpdateData, and
    // toggled would then call Preview again from within.
    connect(m_pCaptionOn, &QCheckBox::clicked, this, [this] { Preview(); });
    connect(m_pRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });

    m_pZoomGroup = Named(new QGroupBox(this), IDC_ZOOM_GROUP);
    m_pZoom = Named(new QLineEdit, IDC_ZOOM);
    m_pZoom->setFixedWidth(64);
    // Typing keeps to digits; the print still checks the whole text.
    m_pZoom->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_pZoom));
    // Key releases in the field reach OnZoomKeyUp through eventFilter, so the size labels follow
    // the typing.
    m_pZoom->installEventFilter(this);
    m_pSizeX = Named(new QLabel, IDC_SIZE_X);
    m_pSizeY = Named(new QLabel, IDC_SIZE_Y);
    auto* zoom = new QHBoxLayout(m_pZoomGroup);
    zoom->addWidget(m_pZoom);
    zoom->addWidget(new QLabel(QStringLiteral("%")));
    zoom->addSpacing(12);
    zoom->addWidget(m_pSizeX);
    zoom->addWidget(m_pSizeY);
    zoom->addStretch(1);

    m_pAlignGroup = Named(new QGroupBox(this), IDC_ALIGN_GROUP);
    m_pAlignButtons = new QButtonGroup(this);
    const int alignIds[3] = {IDC_ALIGN_LEFT, IDC_ALIGN_CENTRE, IDC_ALIGN_RIGHT};
    auto* align = new QHBoxLayout(m_pAlignGroup);
    for (int i = 0; i < 3; ++i) {
        m_pAlign[i] = Named(new QRadioButton, alignIds[i]);
        // The button's id is its index, 0 to 2. TakeValues stores it as m_nAlign, which goes on to
        // ComputePageLayout, so the order of the buttons must match the alignment values there.
        m_pAlignButtons->addButton(m_pAlign[i], i);
        align->addWidget(m_pAlign[i]);
    }
    align->addStretch(1);

    m_pTextGroup = Named(new QGroupBox(this), IDC_TEXT_GROUP);
    m_pText = Named(new QPlainTextEdit, IDC_TEXT);
    m_pText->setTabChangesFocus(true);
    auto* text = new QVBoxLayout(m_pTextGroup);
    text->addWidget(m_pText);

    m_pFontGroup = Named(new QGroupBox(this), IDC_FONT_GROUP);
    m_pFontLabel = Named(new QLabel, IDC_FONT_LABEL);
    m_pFontList = Named(new CFontPreviewCombo, IDC_FONT);
    m_pFontList->m_style = CFontPreviewCombo::NAME_ONLY;
    m_pFontList->setMinimumWidth(200);
    m_pSizeLabel = Named(new QLabel, IDC_SIZE_LABEL);
    m_pSizeList = Named(new QComboBox, IDC_SIZE);
    // SelectedSize turns the entry's text back into a number, so each entry has to be a plain
    // integer.
    for (const char* size : kSizes) {
        m_pSizeList->addItem(QString::fromLatin1(size));
    }
    m_pEffectLabel = Named(new QLabel, IDC_EFFECT_LABEL);
    m_pBold = Named(new QCheckBox, IDC_BOLD);
    m_pItalic = Named(new QCheckBox, IDC_ITALIC);
    m_pUnderline = Named(new QCheckBox, IDC_UNDERLINE);
    m_pColourLabel = Named(new QLabel, IDC_COLOUR_LABEL);
    m_pColour = Named(new CColourPicker, IDC_COLOUR);
    PlainButton(m_pColour);
    // "Automatic" is black, the colour a page starts with.
    m_pColour->SetAutomaticColour(platform::MakeColorref(0, 0, 0));
    m_pColour->setFixedWidth(m_pColour->sizeHint().width());
    auto* effects = new QHBoxLayout;
    effects->addWidget(m_pBold);
    effects->addWidget(m_pItalic);
    effects->addWidget(m_pUnderline);
    effects->addStretch(1);
    auto* font = new QGridLayout(m_pFontGroup);
    font->setColumnStretch(1, 1);
    font->addWidget(m_pFontLabel, 0, 0);
    font->addWidget(m_pFontList, 0, 1);
    font->addWidget(m_pSizeLabel, 1, 0);
    font->addWidget(m_pSizeList, 1, 1, Qt::AlignLeft);
    font->addWidget(m_pEffectLabel, 2, 0);
    font->addLayout(effects, 2, 1);
    font->addWidget(m_pColourLabel, 3, 0);
    font->addWidget(m_pColour, 3, 1, Qt::AlignLeft);

    m_pPrint = PlainButton(Named(new QPushButton, IDC_PRINT));
    m_pCancel = PlainButton(Named(new QPushButton, IDC_CANCEL));
    connect(m_pPrint, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pPrint);
    buttons->addWidget(m_pCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(m_pPictureGroup);
    left->addWidget(m_pZoomGroup);
    left->addWidget(m_pAlignGroup);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pTextGroup, 1);
    right->addWidget(m_pFontGroup);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);
}

// Fills in the texts, takes the first picture and sets the starting values. It runs inside the
// constructor, before the dialog is shown.
void CPrintImageDlg::OnInitDialog(const platform::Settings& settings) {
    setWindowTitle(UiText(24));
    m_pPictureGroup->setTitle(UiText(25));
    m_pCaptionOn->setText(UiText(26));
    m_pChannelInfo->setText(UiText(27));
    m_pZoomGroup->setTitle(UiText(28));
    m_pAlignGroup->setTitle(UiText(29));
    // Texts 30, 31 and 32 follow the order of the buttons: left, centre, right.
    for (int i = 0; i < 3; ++i) {
        m_pAlign[i]->setText(UiText(30 + i));
    }
    m_pRefresh->setText(UiText(33));
    m_pTextGroup->setTitle(UiText(34));
    m_pFontGroup->setTitle(UiText(35));
    m_pFontLabel->setText(UiText(36));
    m_pSizeLabel->setText(UiText(37));
    m_pEffectLabel->setText(UiText(38));
    m_pBold->setText(UiText(39));
    m_pItalic->setText(UiText(40));
    m_pUnderline->setText(UiText(41));
    m_pColourLabel->setText(UiText(42));
    m_pPrint->setText(UiText(43));
    m_pCancel->setText(UiText(14));

    // The buffer gets its full size before the first copy, because TakePicture passes that size on
    // as the capacity.
    m_picture.assign(kPictureBytes, 0);
    TakePicture();

    m_strPdfFolder = settings.JpegFolder();
    m_pFontList->Init();
    QString face = settings.FontName();
    if (face.isEmpty()) {
        face = QStringLiteral("MS Sans Serif");
    }
    // The named face, or the installed face it stands for here.
    int index = m_pFontList->findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        index = m_pFontList->findText(utrix::InstalledFace(face),
                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    // If neither name is in the list, the selection stays as Init left it.
    if (index >= 0) {
        m_pFontList->setCurrentIndex(index);
    }

    m_crText = platform::MakeColorref(0, 0, 0);
    m_pColour->SetColour(m_crText);
    m_pSizeList->setCurrentIndex(0);
    m_nZoom = 100;
    m_nAlign = printlayout::kCentre;
    m_bCaption = 1;
    // The members must reach the controls before Preview, which begins by reading the controls
    // back. Without this call it would find an empty zoom field and take the unchecked caption box
    // as the choice.
    UpdateData(false);
    Preview();
}

// Replaces the held picture together with its size, time and channel. The caption and the PDF's
// name are made from these, so Preview should follow, as it does in OnRefresh.
void CPrintImageDlg::TakePicture() {
    if (m_pLiveWnd != nullptr) {
        int width = 0;
        int height = 0;
        // The size is the copy's own: a refused copy keeps the picture held.
        if (m_pLiveWnd->CopyFrameImage(m_picture.data(), m_picture.size(), &width, &height) == 0) {
            m_nWidth = width;
            m_nHeight = height;
        }
        m_nBytesPerPixel = 3;
        // A live window shows the present, so the clock gives the time. Otherwise the picture is
        // as old as the window's last frame, and that frame's time is used.
        const bool live = m_pLiveWnd->m_bLive.load() != 0;
        m_strTime = FormatTime(live ? std::time(nullptr)
                                    : static_cast<std::time_t>(m_pLiveWnd->m_tLastFrame.load()));
        m_nChannel = m_pLiveWnd->m_nChannel.load();
    } else if (m_pGateWnd != nullptr) {
        // A gateway picture has a fixed size, and its caption names channel 1. A refused copy
        // leaves the size as it was.
        if (m_pGateWnd->CopyFrameImage(m_picture.data(), m_picture.size())) {
            m_nWidth = IGatePictureSource::kWidth;
            m_nHeight = IGatePictureSource::kHeight;
        }
        m_nBytesPerPixel = 3;
        m_strTime = FormatTime(std::time(nullptr));
        m_nChannel = 1;
    }
}

// Returns a null image while there is no size; Preview and DrawPage both test for that before they
// draw.
QImage CPrintImageDlg::Picture() const {
    if (m_nWidth <= 0 || m_nHeight <= 0) {
        return QImage();
    }
    // The rows are packed without padding: 352 pixels take 352 * 3 = 1056 bytes. The length is
    // passed on because QImage would otherwise expect each row to fill whole groups of 4 bytes.
    const int rowBytes = m_nWidth * m_nBytesPerPixel;
    // An image built over a buffer only points into it. The copy gives it pixels of its own, so it
    // stays intact when TakePicture overwrites the buffer.
    return QImage(m_picture.data(), m_nWidth, m_nHeight, rowBytes, QImage::Format_BGR888).copy();
}

// Reads the controls, redraws the picture and writes everything back, so it may be called at any
// time after OnInitDialog has set the starting values.
void CPrintImageDlg::Preview() {
    // Only the print tells of a zoom that is no number; until then the last
    // good one stands.
    TakeValues(false);
    const QImage picture = Picture();
    if (picture.isNull()) {
        m_pPreview->clear();
    } else {
        // Pixels are repeated or dropped, never blended, as on paper.
        m_pPreview->setPixmap(QPixmap::fromImage(
            picture.scaled(m_pPreview->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
    m_strSizeX = QStringLiteral("X : %1").arg(m_nWidth);
    m_strSizeY = QStringLiteral("Y : %1").arg(m_nHeight);
    m_crText = m_pColour->GetColour();
    m_bBold = m_pBold->isChecked() ? 1 : 0;
    m_bItalic = m_pItalic->isChecked() ? 1 : 0;
    m_bUnderline = m_pUnderline->isChecked() ? 1 : 0;
    // The caption is built anew on each call, for example "3 CH : 2024-03-05 14-30-00", and
    // replaces what was typed into the field. A typed caption is printed only if no Preview comes
    // between the typing and OnPrint.
    m_strCaption =
        m_bCaption != 0 ? QStringLiteral("%1 CH : %2").arg(m_nChannel).arg(m_strTime) : QString();
    UpdateData(false);
}

// With save false the members go to the controls and the result is always true. With save true it
// is TakeValues with a message for a bad zoom.
bool CPrintImageDlg::UpdateData(bool save) {
    if (!save) {
        m_pCaption->setText(m_strCaption);
        // Setting the same text again would move the cursor to the start and drop the undo
        // history, so it is set only when it differs.
        if (m_pText->toPlainText() != m_strText) {
            m_pText->setPlainText(m_strText);
        }
        m_pColour->SetColour(m_crText);
        m_pBold->setChecked(m_bBold != 0);
        m_pItalic->setChecked(m_bItalic != 0);
        m_pUnderline->setChecked(m_bUnderline != 0);
        // The value is used as an index into the three buttons, so one outside 0 to 2 leaves the
        // selection alone.
        if (m_nAlign >= 0 && m_nAlign < 3) {
            m_pAlign[m_nAlign]->setChecked(true);
        }
        m_pCaptionOn->setChecked(m_bCaption != 0);
        // This shows the last good zoom, so a Preview also replaces a half-typed or empty field.
        m_pZoom->setText(QString::number(m_nZoom));
        m_pSizeX->setText(m_strSizeX);
        m_pSizeY->setText(m_strSizeY);
        return true;
    }
    return TakeValues(true);
}

// The zoom is tested last: when this returns false the other values have been taken already, and
// only m_nZoom keeps its earlier value.
bool CPrintImageDlg::TakeValues(bool report) {
    m_strCaption = m_pCaption->text();
    m_strText = m_pText->toPlainText();
    m_crText = m_pColour->GetColour();
    m_bBold = m_pBold->isChecked() ? 1 : 0;
    m_bItalic = m_pItalic->isChecked() ? 1 : 0;
    m_bUnderline = m_pUnderline->isChecked() ? 1 : 0;
    const int checked = m_pAlignButtons->checkedId();
    // checkedId is -1 while no button is checked; the earlier alignment then stands.
    m_nAlign = checked >= 0 ? checked : m_nAlign;
    m_bCaption = m_pCaptionOn->isChecked() ? 1 : 0;
    m_strSizeX = m_pSizeX->text();
    m_strSizeY = m_pSizeY->text();
    bool isInteger = false;
    const int zoom = m_pZoom->text().trimmed().toInt(&isInteger, 10);
    if (!isInteger) {
        if (report) {
            QMessageBox::warning(this, windowTitle(), QString::fromUtf8(kNotAnInteger));
            m_pZoom->setFocus();
            m_pZoom->selectAll();
        }
        return false;
    }
    m_nZoom = zoom;
    return true;
}

void CPrintImageDlg::OnRefresh() {
    TakePicture();
    Preview();
}

void CPrintImageDlg::OnZoomKeyUp() {
    // Half-typed values are left alone until they are numbers again; the
    // print says so if one is left.
    bool isInteger = false;
    const int zoom = m_pZoom->text().trimmed().toInt(&isInteger, 10);
    if (!isInteger) {
        return;
    }
    m_nZoom = zoom;
    // The wider type keeps the product from overflowing before the division. At 150 percent a
    // width of 352 gives 52800 / 100 = 528; fractions are cut off, so 240 at 33 percent gives 79.
    const long long z = zoom;
    m_strSizeX = QStringLiteral("X : %1").arg(m_nWidth * z / 100);
    m_strSizeY = QStringLiteral("Y : %1").arg(m_nHeight * z / 100);
    m_pSizeX->setText(m_strSizeX);
    m_pSizeY->setText(m_strSizeY);
}

QString CPrintImageDlg::SelectedFace() const {
    return m_pFontList->currentText();
}

int CPrintImageDlg::SelectedSize() const {
    return m_pSizeList->currentText().toInt();
}

// The layout is worked out on each call and not stored. The zoom and alignment come from the
// members, the font size straight from its list, so the members must be up to date before drawing.
printlayout::PageLayout CPrintImageDlg::PageLayout() const {
    return printlayout::ComputePageLayout(m_nWidth, m_nHeight, m_nZoom, m_nAlign, SelectedSize());
}

// Draws in page units of 0.01 mm and leaves the scale to the caller. The painter gets its earlier
// state back at the end.
void CPrintImageDlg::DrawPage(QPainter& painter) const {
    const printlayout::PageLayout page = PageLayout();
    // The caption shares the chosen face but is always upright, of normal weight and black. Bold,
    // italic, underline and colour apply to the text alone.
    const QFont captionFont = PrintFont(SelectedFace(), page.captionFontHeight, 400, false, false);
    const QFont textFont = PrintFont(SelectedFace(), page.textFontHeight, m_bBold != 0 ? 700 : 400,
                                     m_bItalic != 0, m_bUnderline != 0);
    painter.save();
    const QImage picture = Picture();
    if (!picture.isNull() && !page.picture.IsEmpty()) {
        // Smoothing is off so that enlarged pixels stay sharp squares, just as the preview shows
        // them.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(ToRect(page.picture), picture);
    }
    painter.setFont(captionFont);
    painter.setPen(Qt::black);
    if (m_bCaption != 0 && !page.caption.IsEmpty()) {
        printtext::DrawText(painter, ToRect(page.caption), m_strCaption, true, false);
    }
    painter.setFont(textFont);
    painter.setPen(QColor(platform::ColorrefToRgb(m_crText)));
    // A picture reaching past the text's bottom leaves it no room.
    if (!m_strText.isEmpty() && !page.text.IsEmpty()) {
        printtext::DrawText(painter, ToRect(page.text), m_strText, false, true);
    }
    painter.restore();
}

bool CPrintImageDlg::OnPrint() {
    // A zoom that is no number ends the print before a printer is looked for or a dialog opens.
    if (!UpdateData(true)) {
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(kDocumentName));
    // This comes before the chooser, because RunPrintDialog reads the output format to decide
    // whether to offer a file.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfFileName());
    }
    // Without a chooser, or when it is cancelled, nothing is printed and the dialog stays open.
    if (!m_chooser || !m_chooser(printer, this)) {
        return false;
    }
    return Print(printer);
}

QString CPrintImageDlg::PdfFileName() const {
    // Beside the snapshots, named like them: channel and picture time.
    QString folder = m_strPdfFolder;
    // A folder that is not set or no longer exists is replaced by the user's home folder, so that
    // the suggested file can be created.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    // The channel is padded to two digits: channel 3 gives "CH03 2024-03-05 14-30-00.pdf".
    const QString name =
        QStringLiteral("CH%1 %2.pdf").arg(m_nChannel, 2, 10, QLatin1Char('0')).arg(m_strTime);
    return QDir(folder).filePath(name);
}

bool CPrintImageDlg::Print(QPrinter& printer) const {
    // The name is set here too, so that a printer which did not come through OnPrint carries it as
    // well. This and the page settings have to stand before the painter begins the job.
    printer.setDocName(QString::fromUtf8(kDocumentName));
    // The page is laid out from the sheet's corner, not the printable area's.
    printer.setFullPage(true);
    printer.setFromTo(1, 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // At 600 dots per inch the factor is 600 / 2540, about 0.236 dots per unit, so 2540 units make
    // 600 dots, which is one inch.
    const double scale = printer.resolution() / kUnitsPerInch;
    painter.scale(scale, scale);
    DrawPage(painter);
    // A job that fails on its way out is dropped without a word, as a
    // failing page end was.
    if (!painter.end()) {
        printer.abort();
        return false;
    }
    // The painter can end normally although the job failed or was cancelled, so the printer's own
    // state has the last word.
    return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

// QDialog would close on Escape. Taking the key here keeps the dialog and the typed text; other
// keys go on to QDialog.
void CPrintImageDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The release is used because the field holds the new character by then. The event is only
// watched: it goes on to the field as usual.
bool CPrintImageDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pZoom && e->type() == QEvent::KeyRelease) {
        OnZoomKeyUp();
    }
    return QDialog::eventFilter(watched, e);
}

// Each time the dialog is shown the preview is built again from the held picture; no new frame is
// taken.
void CPrintImageDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Preview();
}
