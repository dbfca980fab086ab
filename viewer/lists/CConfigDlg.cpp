/*
 * Shows the viewer's settings in a dialog and writes them back on OK. Values travel from the
 * settings into members, from there into the controls through ShowMembers, and back through
 * TakeControls and WriteSettings. Colours are the exception: a picker's notice, caught by the
 * event filter on the frame group, sets the colour member directly. Nothing is stored before OK,
 * so Cancel only has to close the dialog.
 */
#include "viewer/lists/CConfigDlg.h"

#include "common/db/CUiStringTable.h"
#include "platform/notice.h"
#include "platform/setting_keys.h"
#include "platform/settings.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CXSBrowseFolder.h"
#include "uictrl/UtrixSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using utrix::SetControlId;

namespace {

// Texts of the dialog itself, not of the string table.
const char kDeinterlaceText[] = "Deinterace mode";
const char kVersionText[] = "Kestrin version 1.3.3";
const char kBrowseTitle[] = "Folder select :";
const char kBrowseButton[] = "...";
// What the dialog says when the gigabyte field holds no integer, as the
// dialog framework of the original platform did.
const char kNotAnInteger[] = "정수를 입력하십시오.";

constexpr int kFolderEditWidth = 260;
constexpr int kGigabyteEditWidth = 64;

// Returns the widget it was given, so that a control can be created, numbered and assigned in one
// expression. The ids matter beyond naming: OnColourNotice tells the pickers apart by them.
template <class W>
W* Named(W* w, int id) {
    SetControlId(w, id);
    return w;
}

// A stray Enter must not press a focused button of this dialog either.
QPushButton* PlainButton(QPushButton* b) {
    // Qt makes push buttons in a dialog auto-default, which lets Enter press the focused one, so
    // both flags are cleared.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

platform::COLORREF DefaultColour(platform::SettingKey key) {
    return platform::SettingInfoOf(key).number;
}

}  // namespace

// The controls have to exist before InitDialog, which writes texts and values into them without
// checking for null.
CConfigDlg::CConfigDlg(const QString& programFolder, platform::Settings& settings, QWidget* parent)
    : QDialog(parent), m_strProgramFolder(programFolder), m_settings(settings) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    BuildControls();
    InitDialog();
}

CConfigDlg::~CConfigDlg() = default;

// Most controls are made without a parent and get one when their layout takes them in: those in a
// group's layout become children of that group, the others of the dialog. A control left out of
// every layout would have no owner and would not appear in the dialog.
void CConfigDlg::BuildControls() {
    m_pPictureGroup = Named(new QGroupBox(this), IDC_PICTURE_GROUP);
    m_pDeinterace = Named(new QCheckBox(QString::fromUtf8(kDeinterlaceText)), IDC_DEINTERLACE);
    auto* picture = new QVBoxLayout(m_pPictureGroup);
    picture->addWidget(m_pDeinterace);

    m_pFrameGroup = Named(new QGroupBox(this), IDC_FRAME_GROUP);
    m_pUseSelect = Named(new QCheckBox, IDC_USE_SELECT);
    m_pUseRecord = Named(new QCheckBox, IDC_USE_RECORD);
    m_pUseEvent = Named(new QCheckBox, IDC_USE_EVENT);
    m_pColorSelect = Named(new CColourPicker, IDC_COLOR_SELECT);
    m_pColorRecord = Named(new CColourPicker, IDC_COLOR_RECORD);
    m_pColorEvent = Named(new CColourPicker, IDC_COLOR_EVENT);
    auto* frame = new QGridLayout(m_pFrameGroup);
    frame->setColumnStretch(0, 1);
    const struct {
        QCheckBox* check;
        CColourPicker* picker;
        platform::SettingKey key;
    } rows[] = {
        {m_pUseSelect, m_pColorSelect, platform::SettingKey::ColorSelect},
        {m_pUseRecord, m_pColorRecord, platform::SettingKey::ColorRecord},
        {m_pUseEvent, m_pColorEvent, platform::SettingKey::ColorEvent},
    };
    // Each row ties a check box to its picker and to the setting that supplies the factory colour.
    // A new frame colour needs a row here, the matching loop bound, and its own case in
    // OnColourNotice.
    for (int r = 0; r < 3; ++r) {
        PlainButton(rows[r].picker);
        // "Automatic" stands for the factory colour: the live windows draw a
        // stored colour as it is and have no automatic colour of their own.
        rows[r].picker->SetAutomaticColour(DefaultColour(rows[r].key));
        rows[r].picker->setFixedWidth(rows[r].picker->sizeHint().width());
        frame->addWidget(rows[r].check, r, 0);
        frame->addWidget(rows[r].picker, r, 1);
        connect(rows[r].check, &QCheckBox::clicked, this, &CConfigDlg::OnUseClicked);
    }
    // The pickers' notices arrive at the group box that holds them, not at the dialog, so the
    // dialog watches the group's events in eventFilter.
    m_pFrameGroup->installEventFilter(this);

    m_pFolderGroup = Named(new QGroupBox(this), IDC_FOLDER_GROUP);
    m_pJpegLabel = Named(new QLabel, IDC_JPEG_LABEL);
    m_pRecordLabel = Named(new QLabel, IDC_RECORD_LABEL);
    m_pJpegFolder = Named(new QLineEdit, IDC_JPEG_FOLDER);
    m_pRecordFolder = Named(new QLineEdit, IDC_RECORD_FOLDER);
    m_pJpegFolder->setMinimumWidth(kFolderEditWidth);
    m_pRecordFolder->setMinimumWidth(kFolderEditWidth);
    m_pJpegBrowse =
        PlainButton(Named(new QPushButton(QString::fromUtf8(kBrowseButton)), IDC_JPEG_BROWSE));
    m_pRecordBrowse =
        PlainButton(Named(new QPushButton(QString::fromUtf8(kBrowseButton)), IDC_RECORD_BROWSE));
    // Text width plus one line height plus 8 pixels, so the button grows with the font: a text 9
    // wide in a font 16 high gives 33. Both buttons carry the same text and share the result.
    const int browseWidth = m_pJpegBrowse->fontMetrics().horizontalAdvance(m_pJpegBrowse->text()) +
                            m_pJpegBrowse->fontMetrics().height() + 8;
    m_pJpegBrowse->setFixedWidth(browseWidth);
    m_pRecordBrowse->setFixedWidth(browseWidth);
    m_pNameSort = Named(new QCheckBox, IDC_NAME_SORT);
    auto* folders = new QGridLayout(m_pFolderGroup);
    folders->setColumnStretch(1, 1);
    folders->addWidget(m_pJpegLabel, 0, 0);
    folders->addWidget(m_pJpegFolder, 0, 1);
    folders->addWidget(m_pJpegBrowse, 0, 2);
    folders->addWidget(m_pRecordLabel, 1, 0);
    folders->addWidget(m_pRecordFolder, 1, 1);
    folders->addWidget(m_pRecordBrowse, 1, 2);
    folders->addWidget(m_pNameSort, 2, 0, 1, 3);
    // Each button passes its own edit field together with the member behind it; the two must stay
    // paired, because OnBrowse updates both.
    connect(m_pJpegBrowse, &QPushButton::clicked, this,
            [this] { OnBrowse(m_pJpegFolder, m_strJpegFolder); });
    connect(m_pRecordBrowse, &QPushButton::clicked, this,
            [this] { OnBrowse(m_pRecordFolder, m_strRecordFolder); });

    m_pDeleteGroup = Named(new QGroupBox(this), IDC_DELETE_GROUP);
    m_pOldFileDelete = Named(new QCheckBox, IDC_OLD_FILE_DELETE);
    m_pHDDFree = Named(new QLineEdit, IDC_HDD_FREE);
    m_pHDDFree->setFixedWidth(kGigabyteEditWidth);
    // Typing is kept to a signed number; OK still checks the whole text.
    m_pHDDFree->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?[0-9]{0,10}")), m_pHDDFree));
    m_pGigabytes = Named(new QLabel, IDC_GB_LABEL);
    auto* gigabytes = new QHBoxLayout;
    gigabytes->addWidget(m_pHDDFree);
    gigabytes->addWidget(m_pGigabytes);
    gigabytes->addStretch(1);
    auto* deletion = new QVBoxLayout(m_pDeleteGroup);
    deletion->addWidget(m_pOldFileDelete);
    deletion->addLayout(gigabytes);

    m_pVersion = Named(new QLabel(QString::fromUtf8(kVersionText)), IDC_VERSION);
    m_pOk = PlainButton(Named(new QPushButton, IDOK));
    m_pCancel = PlainButton(Named(new QPushButton, IDCANCEL));
    connect(m_pOk, &QPushButton::clicked, this, &CConfigDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CConfigDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pVersion);
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPictureGroup);
    layout->addWidget(m_pFrameGroup);
    layout->addWidget(m_pFolderGroup);
    layout->addWidget(m_pDeleteGroup);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint and cannot be resized by the user, so the texts
    // that InitDialog sets later still fit.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Fills in the table's texts first, then loads the settings into the members and shows them. A new
// setting has to be added here, in ShowMembers, in TakeControls unless a notice delivers it, and
// in WriteSettings.
void CConfigDlg::InitDialog() {
    setWindowTitle(UiText(kTextCaption));
    m_pFrameGroup->setTitle(UiText(kTextFrameGroup));
    m_pUseSelect->setText(UiText(kTextUseSelect));
    m_pUseRecord->setText(UiText(kTextUseRecord));
    m_pUseEvent->setText(UiText(kTextUseEvent));
    m_pFolderGroup->setTitle(UiText(kTextFolderGroup));
    m_pJpegLabel->setText(UiText(kTextJpegFolder));
    m_pRecordLabel->setText(UiText(kTextRecordFolder));
    m_pNameSort->setText(UiText(kTextNameSort));
    m_pDeleteGroup->setTitle(UiText(kTextDeleteGroup));
    m_pOldFileDelete->setText(UiText(kTextOldFileDelete));
    m_pGigabytes->setText(UiText(kTextGigabytes));
    m_pOk->setText(UiText(kTextOk));
    m_pCancel->setText(UiText(kTextCancel));
    m_pPictureGroup->setTitle(UiText(kTextPictureGroup));

    using Reader = platform::Settings::Reader;
    m_bDeinterace = m_settings.Deinterace(Reader::Viewer);
    m_bUseSelect = m_settings.UseSelect();
    m_crColorSelect = m_settings.ColorSelect();
    m_bUseRecord = m_settings.UseRecord();
    m_crColorRecord = m_settings.ColorRecord();
    m_bUseEvent = m_settings.UseEvent();
    m_crColorEvent = m_settings.ColorEvent();
    // The program folder is handed over as the fallback. Whatever folder is shown is stored on OK,
    // even if the user never touched the field.
    m_strJpegFolder = m_settings.JpegFolderOr(m_strProgramFolder);
    m_strRecordFolder = m_settings.RecordFolderOr(m_strProgramFolder);
    m_bNameSort = m_settings.NameSort();
    m_bOldFileDelete = m_settings.OldFileDelete();
    m_nHDDFree = m_settings.HddFree();
    ShowMembers();
}

void CConfigDlg::ShowMembers() {
    m_pDeinterace->setChecked(m_bDeinterace);
    m_pUseSelect->setChecked(m_bUseSelect);
    m_pColorSelect->SetColour(m_crColorSelect);
    m_pUseRecord->setChecked(m_bUseRecord);
    m_pColorRecord->SetColour(m_crColorRecord);
    m_pUseEvent->setChecked(m_bUseEvent);
    m_pColorEvent->SetColour(m_crColorEvent);
    m_pJpegFolder->setText(m_strJpegFolder);
    m_pRecordFolder->setText(m_strRecordFolder);
    m_pNameSort->setChecked(m_bNameSort);
    m_pOldFileDelete->setChecked(m_bOldFileDelete);
    m_pHDDFree->setText(QString::number(m_nHDDFree));
    // Needed here because setChecked does not emit clicked, so OnUseClicked does not run when the
    // boxes are set from code.
    EnablePickers();
}

// Returns false when the gigabyte text is no integer. The other members have been updated by then,
// but nothing is stored, and the next OK reads all the controls again.
bool CConfigDlg::TakeControls() {
    // Colours are not read back from the pickers: a choice reaches its
    // member through the picker's notice.
    m_bDeinterace = m_pDeinterace->isChecked();
    m_bUseSelect = m_pUseSelect->isChecked();
    m_bUseRecord = m_pUseRecord->isChecked();
    m_bUseEvent = m_pUseEvent->isChecked();
    m_strJpegFolder = m_pJpegFolder->text();
    m_strRecordFolder = m_pRecordFolder->text();
    m_bNameSort = m_pNameSort->isChecked();
    m_bOldFileDelete = m_pOldFileDelete->isChecked();
    bool isInteger = false;
    // The validator lets through texts that fail here: an empty field, a lone "+", or 9999999999,
    // which has ten digits but does not fit an int. All of them give the same message. The check
    // applies even when deletion of old files is switched off.
    const int gigabytes = m_pHDDFree->text().trimmed().toInt(&isInteger, 10);
    if (!isInteger) {
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(kNotAnInteger));
        m_pHDDFree->setFocus();
        m_pHDDFree->selectAll();
        return false;
    }
    m_nHDDFree = gigabytes;
    return true;
}

// Works from the members, not the check boxes, so callers have to update the members first.
void CConfigDlg::EnablePickers() {
    m_pColorSelect->setEnabled(m_bUseSelect);
    m_pColorRecord->setEnabled(m_bUseRecord);
    m_pColorEvent->setEnabled(m_bUseEvent);
}

void CConfigDlg::OnUseClicked() {
    // Only the check boxes: an unfinished gigabyte field is checked on OK,
    // not while the user is still working elsewhere in the dialog.
    m_bUseSelect = m_pUseSelect->isChecked();
    m_bUseRecord = m_pUseRecord->isChecked();
    m_bUseEvent = m_pUseEvent->isChecked();
    EnablePickers();
}

// Takes over a colour only from the notice of a completed choice. False means the notice was not
// for this dialog, and the event filter then passes it on.
bool CConfigDlg::OnColourNotice(unsigned message, platform::COLORREF colour, int pickerId) {
    if (message != WM_COLOUR_SELENDOK) {
        return false;
    }
    switch (pickerId) {
        case IDC_COLOR_SELECT:
            m_crColorSelect = colour;
            return true;
        case IDC_COLOR_RECORD:
            m_crColorRecord = colour;
            return true;
        case IDC_COLOR_EVENT:
            m_crColorEvent = colour;
            return true;
        default:
            return false;
    }
}

// The typed text is taken over first, so closing the browser without a choice keeps what the user
// entered instead of going back to the older member value.
void CConfigDlg::OnBrowse(QLineEdit* edit, QString& folder) {
    folder = edit->text();
    CXSBrowseFolder browser;
    browser.ModifyStyle(kBrowseNewDialogStyle, 0);
    // The program folder is only the starting point for an empty field; without a choice the field
    // stays empty.
    browser.SetInitPath(folder.isEmpty() ? m_strProgramFolder : folder);
    browser.SetTitle(QString::fromUtf8(kBrowseTitle));
    QString chosen;
    if (browser.Show(this, &chosen) == CXSBrowseFolder::RET_OK) {
        folder = chosen;
    }
    edit->setText(folder);
}

// A failed check returns before the base class is called, so the dialog stays open with the faulty
// field selected.
void CConfigDlg::accept() {
    if (!TakeControls()) {
        return;
    }
    WriteSettings();
    QDialog::accept();
}

void CConfigDlg::WriteSettings() {
    m_settings.SetDeinterace(m_bDeinterace);
    m_settings.SetUseSelect(m_bUseSelect);
    m_settings.SetColorSelect(m_crColorSelect);
    m_settings.SetUseRecord(m_bUseRecord);
    m_settings.SetColorRecord(m_crColorRecord);
    m_settings.SetUseEvent(m_bUseEvent);
    m_settings.SetColorEvent(m_crColorEvent);
    // The folders go in as entered; whoever uses them creates them.
    m_settings.SetJpegFolder(m_strJpegFolder);
    m_settings.SetRecordFolder(m_strRecordFolder);
    m_settings.SetNameSort(m_bNameSort);
    m_settings.SetOldFileDelete(m_bOldFileDelete);
    // With deletion off, 0 is stored whatever the field says: an entered 20 is not kept for the
    // next time the box is ticked.
    m_settings.SetHddFree(m_bOldFileDelete ? m_nHDDFree : 0);
    // On disk before the viewer and the live windows read them again; a
    // failed write is not reported, as a failed read yields the defaults.
    m_settings.Sync();
}

// Enter and Escape are swallowed here because QDialog would press a default button or close the
// dialog on them. The user ends the dialog with its buttons or by closing the window.
void CConfigDlg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            e->accept();
            return;
        default:
            break;
    }
    // QDialog also rejects on the platform's cancel shortcut, which need not be Escape; on macOS
    // it includes Command with the full stop.
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Only notices reaching the frame group are examined: the first parameter carries the colour and
// the second the picker's id. True ends the handling of the event; everything else goes on to the
// base class.
bool CConfigDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pFrameGroup) {
        if (platform::NoticeEvent* n = platform::AsNotice(e)) {
            if (OnColourNotice(n->Message(), static_cast<platform::COLORREF>(n->WParam()),
                               static_cast<int>(n->LParam()))) {
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}
