/*
 * Asks for a group name and hands it back in m_strName. The caller sets m_strName before showing
 * the dialog for a rename, and InitDialog then fills the texts and the edit once. OnOK asks the
 * owner's store whether the typed name is free and closes only then; creating or renaming the
 * group itself is left to the caller.
 */
#include "manager/devices/CGroupNameDlg.h"

#include "common/db/CUiStringTable.h"
#include "manager/devices/CDeviceStore.h"
#include "manager/devices/Cp949LimitValidator.h"
#include "manager/devices/IManagerHost.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/devices/ServerEntryCheck.h"
#include "uictrl/UtrixSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CGroupNameDlg::CGroupNameDlg(IManagerHost* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner) {
    setObjectName(QStringLiteral("dlg_130"));
    auto* label = new QLabel(this);
    utrix::SetControlId(label, 1220);
    m_pName = new QLineEdit(this);
    utrix::SetControlId(m_pName, 1014);
    // The validator bounds typing only. QLineEdit::setText passes it by, so InitDialog cuts the
    // preset name to the same limit itself.
    m_pName->setValidator(new Cp949LimitValidator(entrylimits::kGroupName, m_pName));
    m_pName->setMinimumWidth(200);
    m_pOk = new QPushButton(this);
    utrix::SetControlId(m_pOk, 1);
    m_pCancel = new QPushButton(this);
    utrix::SetControlId(m_pCancel, 2);
    for (QPushButton* b : {m_pOk, m_pCancel}) {
        b->setAutoDefault(false);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pName, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    connect(m_pOk, &QPushButton::clicked, this, &CGroupNameDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reached from both exec and showEvent. A second run would overwrite what the user has typed with
// m_strName, hence the flag.
void CGroupNameDlg::InitDialog() {
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    setWindowTitle(UiText(1));
    findChild<QLabel*>(QStringLiteral("ctl_1220"))->setText(UiText(11));
    m_pCancel->setText(UiText(25));
    // An empty m_strName means a new group and picks text 3; a rename picks text 4.
    m_pOk->setText(UiText(m_strName.isEmpty() ? 3 : 4));
    m_pName->setText(LimitCp949(m_strName, entrylimits::kGroupName));
}

int CGroupNameDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

void CGroupNameDlg::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

// A taken name leaves the dialog open and m_strName unchanged. Without an owner the name is
// accepted unchecked.
void CGroupNameDlg::OnOK() {
    const QString name = m_pName->text();
    if (m_pOwner != nullptr && !m_pOwner->Store().IsGroupNameFree(name)) {
        ManagerMessage(this, UiText(196));
        return;
    }
    m_strName = name;
    accept();
}

void CGroupNameDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
