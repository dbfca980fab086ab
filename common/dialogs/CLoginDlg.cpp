/*
 * A modal password prompt whose control numbers and texts come from a Params set, one for each
 * program. OK, or Enter in the edit field, hands the typed text to the verifier; a match ends the
 * dialog with IDOK, while a mismatch shows a message and leaves it open. Cancel and the close box
 * end it with IDCANCEL.
 */
#include "common/dialogs/CLoginDlg.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/UtrixSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// One runner shared by all login dialogs. While it is empty, OnOK shows the real message box, so
// setting an empty runner brings the box back.
CLoginDlg::MessageRunner& Runner() {
    static CLoginDlg::MessageRunner runner;
    return runner;
}

void ShowExclamation(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("msg_exclamation"));
    // Blocks until the user answers, so OnOK returns the focus to the edit field only afterwards.
    box.exec();
}

}  // namespace

CLoginDlg::Params CLoginDlg::ForViewer() {
    return {133, 1054, 1234, 22, 21, 23, 13, 14, 165};
}

CLoginDlg::Params CLoginDlg::ForManager() {
    // The manager's prompt has one caption for both modes.
    return {144, 1054, 1234, 26, 26, 19, 27, 25, 191};
}

void CLoginDlg::SetMessageRunner(MessageRunner runner) {
    Runner() = std::move(runner);
}

CLoginDlg::CLoginDlg(const Params& params, Verifier verify, Mode mode, QWidget* parent)
    : QDialog(parent), m_params(params), m_verify(std::move(verify)), m_byMode(mode) {
    setObjectName(QStringLiteral("dlg_%1").arg(params.dialogId));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    m_pLabel = new QLabel(this);
    utrix::SetControlId(m_pLabel, params.labelId);
    m_pEdit = new QLineEdit(this);
    utrix::SetControlId(m_pEdit, params.editId);
    m_pEdit->setEchoMode(QLineEdit::Password);
    m_pEdit->setMinimumWidth(160);
    m_pOk = new QPushButton(this);
    utrix::SetControlId(m_pOk, IDOK);
    m_pCancel = new QPushButton(this);
    utrix::SetControlId(m_pCancel, IDCANCEL);
    // Keys are decided in keyPressEvent alone: no button answers Enter.
    for (QPushButton* b : {m_pOk, m_pCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* row = new QHBoxLayout;
    row->addWidget(m_pLabel);
    row->addWidget(m_pEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, &CLoginDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &CLoginDlg::OnCancel);

    // Texts are read once, here, so the string table must be loaded before the dialog is built; a
    // number without a row leaves its control or caption blank.
    m_pOk->setText(UiText(params.okText));
    m_pCancel->setText(UiText(params.cancelText));
    setWindowTitle(UiText(mode == kUnlock ? params.unlockCaptionText : params.captionText));
    m_pLabel->setText(UiText(params.labelText));
    m_pEdit->setFocus();
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::OnOK() {
    m_strPassword = m_pEdit->text();
    // The verifier gets the text in lower case: "AbC1" arrives as "abc1", so what it compares with
    // must be lower case too. Without a verifier every attempt counts as a mismatch.
    if (m_verify && m_verify(m_strPassword.toLower())) {
        m_strPassword.fill(QLatin1Char('\0'));
        m_strPassword.clear();
        done(IDOK);
        return;
    }
    m_strPassword.fill(QLatin1Char('\0'));
    m_strPassword.clear();
    const QString text = UiText(m_params.mismatchText);
    if (Runner()) {
        Runner()(this, text);
    } else {
        ShowExclamation(this, text);
    }
    m_pEdit->setFocus();
}

void CLoginDlg::OnCancel() {
    done(IDCANCEL);
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Escape is swallowed, because QDialog's own handler would close the prompt.
        case Qt::Key_Escape:
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            // Enter submits only from the edit field; with the focus on a button it does nothing,
            // so Enter on Cancel neither cancels nor submits.
            if (focusWidget() == m_pEdit) {
                OnOK();
            }
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CLoginDlg::closeEvent(QCloseEvent* event) {
    // The close box is Cancel.
    event->accept();
    // QDialog's own close handler is not called, since it would end through reject() instead of
    // with the IDCANCEL that the Cancel button gives.
    done(IDCANCEL);
}
