/*
 * Lets the user enter a new real server or change an existing one. Build makes the widgets in the
 * constructors, and InitDialog fills them once before the dialog shows, with defaults or with the
 * record's values. OnApply gathers the fields into a ServerEntry, has it checked, copies it into
 * the record and asks the owner to save it; the dialog closes only when the save reports 0.
 * SetAddressType keeps the editable fields in step with the fixed or dynamic address choice.
 */
#include "manager/devices/CServerEditDlg.h"

#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/Cp949LimitValidator.h"
#include "manager/devices/IManagerHost.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/devices/ServerEntryCheck.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/UtrixSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

// An id of 0 is for labels with a fixed text. They get no control id, and InitDialog does not look
// them up.
QLabel* Label(QWidget* parent, int id, const QString& text = QString()) {
    auto* l = new QLabel(text, parent);
    if (id != 0) {
        utrix::SetControlId(l, id);
    }
    return l;
}

// A maxBytes of 0 leaves out the validator; the port uses this and limits its length with
// setMaxLength instead.
QLineEdit* Edit(QWidget* parent, int id, int maxBytes) {
    auto* e = new QLineEdit(parent);
    utrix::SetControlId(e, id);
    if (maxBytes > 0) {
        e->setValidator(new Cp949LimitValidator(maxBytes, e));
    }
    return e;
}

}  // namespace

CServerEditDlg::CServerEditDlg(IManagerHost* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pServer(nullptr), m_bNew(true) {
    Build();
}

// A null server opens the dialog for a new entry, just as the other constructor does.
CServerEditDlg::CServerEditDlg(IManagerHost* owner, CInfoServer* server, QWidget* parent)
    : QDialog(parent), m_pOwner(owner), m_pServer(server), m_bNew(server == nullptr) {
    Build();
}

void CServerEditDlg::Build() {
    setObjectName(QStringLiteral("dlg_164"));
    m_pGroup = new QComboBox(this);
    utrix::SetControlId(m_pGroup, 1013);
    m_pName = Edit(this, 1014, entrylimits::kServerName);
    // Fifteen characters hold the longest dotted IPv4 address, 255.255.255.255.
    m_pIP = Edit(this, 1009, 15);
    m_pMac = Edit(this, 1005, entrylimits::kMac);
    m_pPort = Edit(this, 1010, 0);
    m_pPort->setMaxLength(5);
    m_pLoginId = Edit(this, 1021, entrylimits::kLoginId);
    m_pLoginPw = Edit(this, 1015, entrylimits::kLoginPw);
    m_pLoginPw->setEchoMode(QLineEdit::Password);
    m_pRelay = new QCheckBox(this);
    utrix::SetControlId(m_pRelay, 1334);
    m_pMemo = new QPlainTextEdit(this);
    utrix::SetControlId(m_pMemo, 1012);
    m_pMemo->setMaximumHeight(70);
    // QPlainTextEdit takes no validator, so the memo is cut after each change. Setting the cut
    // text raises textChanged again, but that pass finds nothing more to cut and ends. The cursor
    // is moved because setPlainText puts it back at the start.
    connect(m_pMemo, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_pMemo->toPlainText();
        const QString cut = LimitCp949(text, entrylimits::kMemo);
        if (cut.size() != text.size()) {
            m_pMemo->setPlainText(cut);
            m_pMemo->moveCursor(QTextCursor::End);
        }
    });
    m_pFixed = new QRadioButton(this);
    utrix::SetControlId(m_pFixed, 1008);
    m_pDynamic = new QRadioButton(this);
    utrix::SetControlId(m_pDynamic, 1007);
    m_pTypes = new QButtonGroup(this);
    // The button ids are the values SetAddressType takes: 0 for fixed, 1 for dynamic.
    m_pTypes->addButton(m_pFixed, 0);
    m_pTypes->addButton(m_pDynamic, 1);
    // The clicked signal comes from the user and not from setChecked, so InitDialog has to call
    // SetAddressType itself after choosing a button.
    connect(m_pFixed, &QRadioButton::clicked, this, [this] { SetAddressType(0); });
    connect(m_pDynamic, &QRadioButton::clicked, this, [this] { SetAddressType(1); });
    m_pApply = new QPushButton(this);
    utrix::SetControlId(m_pApply, 1016);
    m_pClose = new QPushButton(this);
    utrix::SetControlId(m_pClose, 2);
    for (QPushButton* b : {m_pApply, m_pClose}) {
        b->setAutoDefault(false);
    }
    connect(m_pApply, &QPushButton::clicked, this, &CServerEditDlg::OnApply);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    // The last widget placed in a line advances row, so a line added in between must do the same
    // once.
    int row = 0;
    grid->addWidget(Label(this, 1024), row, 0);
    grid->addWidget(m_pGroup, row++, 1, 1, 2);
    grid->addWidget(Label(this, 1220), row, 0);
    grid->addWidget(m_pName, row++, 1, 1, 2);
    grid->addWidget(Label(this, 1043), row, 0);
    grid->addWidget(m_pFixed, row, 1);
    grid->addWidget(m_pDynamic, row++, 2);
    grid->addWidget(Label(this, 0, QStringLiteral("IP")), row, 0);
    grid->addWidget(m_pIP, row++, 1, 1, 2);
    grid->addWidget(Label(this, 0, QStringLiteral("MAC")), row, 0);
    grid->addWidget(m_pMac, row++, 1, 1, 2);
    grid->addWidget(Label(this, 0, QStringLiteral("Port")), row, 0);
    grid->addWidget(m_pPort, row++, 1, 1, 2);
    grid->addWidget(Label(this, 0, QStringLiteral("Login ID")), row, 0);
    grid->addWidget(m_pLoginId, row++, 1, 1, 2);
    grid->addWidget(Label(this, 0, QStringLiteral("Password")), row, 0);
    grid->addWidget(m_pLoginPw, row++, 1, 1, 2);
    grid->addWidget(m_pRelay, row++, 1, 1, 2);
    grid->addWidget(Label(this, 1018), row, 0, Qt::AlignTop);
    grid->addWidget(m_pMemo, row++, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pApply);
    buttons->addWidget(m_pClose);
    grid->addLayout(buttons, row, 0, 1, 3);
}

// Both exec and showEvent call this; the flag keeps the second call from resetting the fields.
void CServerEditDlg::InitDialog() {
    if (m_bInitialised) {
        return;
    }
    m_bInitialised = true;
    // Finds a label by the object name made from its control id, such as ctl_1024, and skips an id
    // that has no label.
    const auto text = [this](int id, int n) {
        if (auto* w = findChild<QLabel*>(QStringLiteral("ctl_%1").arg(id))) {
            w->setText(UiText(n));
        }
    };
    text(1024, 10);
    text(1220, 11);
    text(1043, 12);
    text(1018, 21);
    m_pFixed->setText(UiText(39));
    m_pDynamic->setText(UiText(40));
    m_pRelay->setText(UiText(185));
    m_pApply->setText(UiText(27));
    m_pClose->setText(UiText(25));

    m_pGroup->clear();
    if (m_pOwner != nullptr) {
        for (const CGroupInfo* g : m_pOwner->Lists().GroupList()) {
            // The group's index travels as item data. OnApply reads it from there, so the order of
            // the entries does not matter.
            m_pGroup->addItem(g->m_strName, g->m_nIndex);
        }
    }
    if (m_bNew) {
        m_pGroup->setCurrentIndex(m_pGroup->count() > 0 ? 0 : -1);
        m_pLoginId->setText(m_pOwner != nullptr ? m_pOwner->DefaultLoginId() : QString());
        m_pPort->setText(QStringLiteral("4000"));
        m_pFixed->setChecked(true);
        SetAddressType(0);
        setWindowTitle(QStringLiteral("Add server"));
        return;
    }
    // If the record's group is not in the list, findData gives -1 and no entry is selected.
    // OnApply then passes the check an entry without a group.
    m_pGroup->setCurrentIndex(m_pGroup->findData(m_pServer->m_nGroupIndex));
    m_pIP->setText(m_pServer->m_strIP);
    m_pLoginId->setText(m_pServer->m_strLoginID);
    m_pLoginPw->setText(m_pServer->m_strLoginPW);
    m_pMac->setText(m_pServer->m_strMAC);
    m_pName->setText(m_pServer->m_strName);
    m_pPort->setText(QString::number(m_pServer->m_nPort));
    m_pMemo->setPlainText(m_pServer->m_strMemo);
    // Any stored value other than 0 counts as dynamic.
    const int type = m_pServer->m_byIPType == 0 ? 0 : 1;
    (type == 0 ? m_pFixed : m_pDynamic)->setChecked(true);
    SetAddressType(type);
    // The record's relay use wins over the layout's default tick.
    m_pRelay->setChecked(type == 1 && m_pServer->m_bySWRUse != 0);
    setWindowTitle(QStringLiteral("Edit server - %1").arg(m_pServer->m_strName));
}

int CServerEditDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

void CServerEditDlg::showEvent(QShowEvent* event) {
    InitDialog();
    QDialog::showEvent(event);
}

// A fixed address is entered by IP, with the MAC read-only and the relay unticked and disabled. A
// dynamic one is entered by MAC, with the IP read-only and the relay available and ticked at
// first. Read-only fields keep their text, and OnApply still collects it. Each call resets the
// relay tick, so a stored value must be set afterwards.
void CServerEditDlg::SetAddressType(int type) {
    const bool fixed = type == 0;
    m_pIP->setReadOnly(!fixed);
    m_pMac->setReadOnly(fixed);
    m_pRelay->setEnabled(!fixed);
    m_pRelay->setChecked(!fixed);
}

void CServerEditDlg::OnApply() {
    // Spaces around the number are accepted, so " 4000 " gives 4000; an empty field or "40a" ends
    // here with the message.
    bool portOk = false;
    const int port = m_pPort->text().trimmed().toInt(&portOk);
    if (!portOk) {
        ManagerMessage(this, QStringLiteral("Please enter an integer."));
        m_pPort->setFocus();
        return;
    }
    ServerEntry entry;
    entry.hasGroup = m_pGroup->currentIndex() >= 0;
    entry.name = m_pName->text();
    entry.ipType = m_pDynamic->isChecked() ? 1 : 0;
    entry.ip = m_pIP->text().trimmed();
    entry.mac = m_pMac->text().trimmed();
    entry.port = port;
    entry.loginId = m_pLoginId->text();
    entry.loginPw = m_pLoginPw->text();
    entry.swrUse = m_pRelay->isChecked() ? 1 : 0;
    entry.memo = m_pMemo->toPlainText();
    const int fault = CheckServerEntry(entry);
    // The MAC and the relay use are shown again from the entry even when the check fails, so the
    // fields match the values that were judged.
    m_pMac->setText(entry.mac);
    m_pRelay->setChecked(entry.swrUse != 0);
    // The fault is itself the number of the text to show; 0 lets the entry through.
    if (fault != 0) {
        ManagerMessage(this, UiText(fault));
        return;
    }
    if (m_pOwner == nullptr) {
        return;
    }
    CManagerLists& lists = m_pOwner->Lists();
    bool connectionChanged = false;
    CInfoServer* server = m_pServer;
    // A new record joins the lists before the save, which makes them its owner. If the save is
    // refused it is taken out again below, and the next Apply starts with another record because
    // m_bNew stays true.
    if (m_bNew) {
        server = lists.AddServer(std::make_unique<CInfoServer>());
    } else {
        // Must run before the fields are copied below; afterwards the record and the entry would
        // no longer differ.
        connectionChanged = ConnectionChanged(*server, entry);
    }
    bool groupChanged = false;
    const int groupIndex = m_pGroup->currentData().toInt();
    // A new server takes the chosen group without counting as moved. For an existing one, index
    // and pointer change together and groupChanged reports the move to the save.
    if (m_bNew || groupIndex != server->m_nGroupIndex) {
        groupChanged = !m_bNew;
        server->m_nGroupIndex = groupIndex;
        server->m_pGroup = lists.FindGroup(groupIndex);
    }
    server->m_strName = entry.name;
    // Type 0 is a real server, which the group page lists as "Normal".
    server->m_byType = 0;
    server->m_byIPType = static_cast<BYTE>(entry.ipType);
    server->m_strIP = entry.ip;
    server->m_strMAC = entry.mac;
    server->m_nPort = entry.port;
    server->m_strLoginID = entry.loginId;
    server->m_strLoginPW = entry.loginPw;
    server->m_bySWRUse = static_cast<BYTE>(entry.swrUse);
    server->m_strMemo = entry.memo;
    const int result = m_pOwner->SaveServer(m_bNew, server, groupChanged, connectionChanged);
    if (result == 0) {
        // For a new server, m_pServer is null until this point and now refers to the record just
        // added.
        m_pServer = server;
        accept();
        return;
    }
    if (m_bNew) {
        lists.RemoveServer(server);
    }
    // Results 1 to 3 pick texts 177 to 179, so 2 shows text 178. Any other nonzero result falls
    // back to entry 0, which keeps the index inside the table.
    static constexpr int kTexts[] = {0, 177, 178, 179};
    ManagerMessage(this, UiText(kTexts[result >= 1 && result <= 3 ? result : 0]));
}

// QDialog would close on Esc and could press a default button on Enter. Accepting the keys here
// stops both and keeps them from going on to the parent.
void CServerEditDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The memo takes its own Enter before this is reached.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
