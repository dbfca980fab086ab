// The program password prompt: the viewer's start-up and unlock prompt and
// the manager's start-up prompt, one dialog with each program's numbers.
// What is typed is lower-cased and handed to the program's check (the
// program password's Verify); only a match ends the dialog with Accepted.
// A wrong entry shows the program's mismatch text and the dialog stays
// open. Esc is swallowed; Enter in the password field is OK.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDOK = 1, IDCANCEL = 2 };

    // What differs between the programs: the dialog and control numbers and
    // the string-table numbers of its texts.
    struct Params {
        int dialogId;
        int editId;
        int labelId;
        int captionText;        // mode 0: the start-up prompt
        int unlockCaptionText;  // mode 1: unlocking from the tray
        int labelText;
        int okText;
        int cancelText;
        int mismatchText;
    };
    static Params ForViewer();
    static Params ForManager();

    // Why the prompt is shown; the viewer's unlock has a caption of its own.
    enum Mode : unsigned char { kStartUp = 0, kUnlock = 1 };

    using Verifier = std::function<bool(const QString& lowerCased)>;

    CLoginDlg(const Params& params, Verifier verify, Mode mode, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    Mode GetMode() const { return m_byMode; }

    // The message box of a wrong entry is shown through this runner, so a
    // test sees the text without a nested modal loop; the default shows a
    // box with the exclamation icon.
    using MessageRunner = std::function<void(QWidget* parent, const QString& text)>;
    static void SetMessageRunner(MessageRunner runner);

public slots:
    void OnOK();
    void OnCancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Params m_params;
    Verifier m_verify;
    Mode m_byMode;
    QString m_strPassword;
    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
