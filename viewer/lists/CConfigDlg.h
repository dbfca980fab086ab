// The viewer's settings dialog: picture, frame colours, snapshot and
// recording folders, and the deletion of old recordings. It reads the
// settings when it is made and writes every value it shows on OK; closing
// it any other way writes nothing. Enter and Esc do nothing here, so a
// stray key neither confirms nor throws away the user's changes.
#pragma once

#include "platform/colorref.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CColourPicker;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Settings;
}

class CConfigDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 138 };
    enum {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_COLOR_SELECT = 1022,
        IDC_JPEG_BROWSE = 1033,
        IDC_HDD_FREE = 1041,
        IDC_RECORD_BROWSE = 1103,
        IDC_GB_LABEL = 1111,
        IDC_RECORD_FOLDER = 1123,
        IDC_FOLDER_GROUP = 1133,
        IDC_OLD_FILE_DELETE = 1139,
        IDC_NAME_SORT = 1140,
        IDC_USE_SELECT = 1141,
        IDC_USE_RECORD = 1142,
        IDC_USE_EVENT = 1143,
        IDC_JPEG_LABEL = 1144,
        IDC_RECORD_LABEL = 1145,
        IDC_DEINTERLACE = 1146,
        IDC_JPEG_FOLDER = 1148,
        IDC_VERSION = 1149,
        IDC_FRAME_GROUP = 1176,
        IDC_PICTURE_GROUP = 1177,
        IDC_COLOR_RECORD = 1183,
        IDC_COLOR_EVENT = 1184,
        IDC_DELETE_GROUP = 1223,
    };
    // Texts of the string table used by the dialog.
    enum {
        kTextCaption = 1,
        kTextFrameGroup = 2,
        kTextUseSelect = 3,
        kTextUseRecord = 4,
        kTextUseEvent = 5,
        kTextFolderGroup = 6,
        kTextJpegFolder = 7,
        kTextRecordFolder = 8,
        kTextNameSort = 9,
        kTextDeleteGroup = 10,
        kTextOldFileDelete = 11,
        kTextGigabytes = 12,
        kTextOk = 13,
        kTextCancel = 14,
        kTextPictureGroup = 204,
    };
    // The folder browser's flag for its resizable dialog with a
    // new-folder button.
    static constexpr std::uint32_t kBrowseNewDialogStyle = 0x0040;

    // programFolder is the base of the default folders and where the
    // folder browser opens for an empty folder text.
    CConfigDlg(const QString& programFolder, platform::Settings& settings,
               QWidget* parent = nullptr);
    ~CConfigDlg() override;

    // Writes every value and closes with OK; stays open when the gigabyte
    // field holds no integer.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The pickers sit in the frame group box, which hands their notices on.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void InitDialog();
    // Members into the controls.
    void ShowMembers();
    // Controls into the members; false (after telling the user) when the
    // gigabyte field holds no integer.
    bool TakeControls();
    void EnablePickers();
    void OnUseClicked();
    bool OnColourNotice(unsigned message, platform::COLORREF colour, int pickerId);
    void OnBrowse(QLineEdit* edit, QString& folder);
    void WriteSettings();

    QString m_strProgramFolder;
    platform::Settings& m_settings;

    bool m_bUseSelect = false;
    bool m_bUseEvent = false;
    bool m_bUseRecord = false;
    bool m_bNameSort = false;
    bool m_bOldFileDelete = false;
    bool m_bDeinterace = false;
    platform::COLORREF m_crColorSelect = 0;
    platform::COLORREF m_crColorRecord = 0;
    platform::COLORREF m_crColorEvent = 0;
    QString m_strRecordFolder;
    QString m_strJpegFolder;
    int m_nHDDFree = 1;

    QCheckBox* m_pDeinterace = nullptr;
    QCheckBox* m_pUseSelect = nullptr;
    QCheckBox* m_pUseRecord = nullptr;
    QCheckBox* m_pUseEvent = nullptr;
    CColourPicker* m_pColorSelect = nullptr;
    CColourPicker* m_pColorRecord = nullptr;
    CColourPicker* m_pColorEvent = nullptr;
    QLineEdit* m_pJpegFolder = nullptr;
    QLineEdit* m_pRecordFolder = nullptr;
    QPushButton* m_pJpegBrowse = nullptr;
    QPushButton* m_pRecordBrowse = nullptr;
    QCheckBox* m_pNameSort = nullptr;
    QCheckBox* m_pOldFileDelete = nullptr;
    QLineEdit* m_pHDDFree = nullptr;
    QGroupBox* m_pPictureGroup = nullptr;
    QGroupBox* m_pFrameGroup = nullptr;
    QGroupBox* m_pFolderGroup = nullptr;
    QGroupBox* m_pDeleteGroup = nullptr;
    QLabel* m_pJpegLabel = nullptr;
    QLabel* m_pRecordLabel = nullptr;
    QLabel* m_pGigabytes = nullptr;
    QLabel* m_pVersion = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
