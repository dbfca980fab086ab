/*
 * Runs a two-step password change whose state is held in the widgets themselves. FirstStep opens
 * only the old password and its check button, OnCheck opens the second step on a match, and
 * OnStore tests and stores the new password and then returns to the first. Text is lower-cased
 * before it reaches m_password in both steps, so a password stored here matches later whatever
 * case is typed. The dialog keeps a reference to m_password, which has to outlive it.
 */
#include "manager/main/CPasswordDlg.h"

#include "common/CProgramPassword.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/ManagerMessage.h"
#include "uictrl/UtrixSupport.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text 212: the password could not be stored.
constexpr int kStoreFailedText = 212;

QLineEdit* PasswordEdit(QWidget* parent, int id) {
    auto* e = new QLineEdit(parent);
    utrix::SetControlId(e, id);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(CPasswordDlg::kMaxLength);
    return e;
}

QLabel* Label(QWidget* parent, int id, int text) {
    auto* l = new QLabel(UiText(text), parent);
    utrix::SetControlId(l, id);
    return l;
}

}  // namespace

CPasswordDlg::CPasswordDlg(CProgramPassword& password, QWidget* parent)
    : QDialog(parent), m_password(password) {
    setObjectName(QStringLiteral("dlg_142"));
    setWindowTitle(UiText(28));
    auto* frame = new QGroupBox(UiText(29), this);
    utrix::SetControlId(frame, 1017);
    m_pOld = PasswordEdit(frame, 1001);
    m_pNew = PasswordEdit(frame, 1257);
    m_pConfirm = PasswordEdit(frame, 1258);
    m_pCheck = new QPushButton(UiText(31), frame);
    utrix::SetControlId(m_pCheck, 1081);
    m_pStore = new QPushButton(UiText(34), frame);
    utrix::SetControlId(m_pStore, 1166);
    for (QPushButton* b : {m_pCheck, m_pStore}) {
        // An auto-default button that has the focus would take Enter as a click. Without it the
        // key reaches keyPressEvent, which closes the dialog.
        b->setAutoDefault(false);
    }
    auto* grid = new QGridLayout(frame);
    grid->addWidget(Label(frame, 1221, 30), 0, 0);
    grid->addWidget(m_pOld, 0, 1);
    grid->addWidget(m_pCheck, 0, 2);
    grid->addWidget(Label(frame, 1318, 32), 1, 0);
    grid->addWidget(m_pNew, 1, 1);
    grid->addWidget(Label(frame, 1319, 33), 2, 0);
    grid->addWidget(m_pConfirm, 2, 1);
    grid->addWidget(m_pStore, 2, 2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(frame);
    connect(m_pCheck, &QPushButton::clicked, this, &CPasswordDlg::OnCheck);
    connect(m_pStore, &QPushButton::clicked, this, &CPasswordDlg::OnStore);
    FirstStep();
}

void CPasswordDlg::FirstStep() {
    m_pOld->setReadOnly(false);
    m_pNew->setReadOnly(true);
    m_pConfirm->setReadOnly(true);
    m_pStore->setEnabled(false);
    m_pCheck->setEnabled(true);
}

void CPasswordDlg::OnCheck() {
    const QString typed = m_pOld->text().toLower();
    // Verify reads the stored value afresh, so a change made meanwhile by
    // another program counts.
    if (!m_password.Verify(typed)) {
        ManagerMessage(this, UiText(197));
        return;
    }
    if (m_password.StoredForm() == CProgramPassword::Form::Cipher) {
        m_password.Store(typed);  // the earlier form goes as soon as it is matched
    }
    m_pOld->clear();
    m_pOld->setReadOnly(true);
    m_pNew->setReadOnly(false);
    m_pConfirm->setReadOnly(false);
    m_pStore->setEnabled(true);
    m_pCheck->setEnabled(false);
}

void CPasswordDlg::OnStore() {
    // OnStore is public and can be called without a click. The button's enabled state is the
    // record that the old password was matched.
    if (!m_pStore->isEnabled()) {
        return;
    }
    const QString fresh = m_pNew->text();
    // Length is tested before equality, so a short password typed the same way twice still gets
    // text 198. Both refusals leave the edits filled for correction.
    if (fresh.size() < CProgramPassword::kMinimumLength) {
        ManagerMessage(this, UiText(198));
        return;
    }
    if (fresh != m_pConfirm->text()) {
        ManagerMessage(this, UiText(197));
        return;
    }
    // Emptied before the store, so after a failure the user types both again; the edits are still
    // writable because FirstStep has not run.
    m_pNew->clear();
    m_pConfirm->clear();
    if (!m_password.Store(fresh.toLower())) {
        ManagerMessage(this, UiText(kStoreFailedText));
        return;
    }
    ManagerMessage(this, UiText(199), QMessageBox::Information);
    FirstStep();
}

void CPasswordDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Handled before the base class, which would look for a default button to click. Other
        // keys, Esc among them, go on to QDialog.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
