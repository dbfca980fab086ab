// The password dialog (142): the old program password is checked first;
// only then can a new one (at least five, at most sixteen characters, typed
// twice) be stored. What is stored is the salted hash of the lower-cased
// password. A store that fails says so and keeps the dialog at its second
// step. Esc, Enter and the close box end the dialog.
#pragma once

#include <QDialog>

class CProgramPassword;
class QLineEdit;
class QPushButton;

class CPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // Longest password the edits take: the stored form held two pieces of 8.
    static constexpr int kMaxLength = 16;

    explicit CPasswordDlg(CProgramPassword& password, QWidget* parent = nullptr);

    void OnCheck();
    void OnStore();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FirstStep();

    CProgramPassword& m_password;
    QLineEdit* m_pOld = nullptr;
    QLineEdit* m_pNew = nullptr;
    QLineEdit* m_pConfirm = nullptr;
    QPushButton* m_pCheck = nullptr;
    QPushButton* m_pStore = nullptr;
};
