/*
 * Lays out the page once as labels tagged with control ids, then rewrites the same labels for
 * whichever server is shown. The constructor builds the rows from a table, and Fill finds each
 * label by id through Static and sets its text or enabled state. A server whose type is not 0
 * takes a shorter branch that blanks the device fields. Fill keeps the record's pointer, and
 * OnHomepage later combines that record with the address label, so the record must stay alive
 * until Fill is called with another one or with null.
 */
#include "manager/devices/CServerInfoPage.h"

#include "common/CChannelInfo.h"
#include "common/CGroupInfo.h"
#include "common/db/CUiStringTable.h"
#include "manager/devices/CManagerLists.h"
#include "manager/devices/HomepageUrl.h"
#include "manager/devices/IManagerHost.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/colorref.h"
#include "uictrl/UtrixSupport.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// One opener shared by the whole program, created on first use. While it is empty, OnHomepage goes
// to the desktop instead.
CServerInfoPage::UrlOpener& Opener() {
    static CServerInfoPage::UrlOpener opener;
    return opener;
}

// Label id, its text number (0: a fixed text), the value static's id.
struct Field {
    int label;
    int text;
    const char* fixed;
    int value;
};
// The order here is the row order on the page, from the group (1518) down to the memo (1527). The
// last number of an entry is the id Fill writes to, so changing one means changing the other.
constexpr Field kFields[] = {
    {1024, 10, nullptr, 1518},     {1220, 11, nullptr, 1519}, {1047, 12, nullptr, 1516},
    {1043, 15, nullptr, 1521},     {1020, 16, nullptr, 1522}, {1022, 17, nullptr, 1520},
    {1023, 13, nullptr, 1515},     {1025, 18, nullptr, 1524}, {1332, 0, "Login ID", 1525},
    {1019, 19, nullptr, 1523},     {1030, 14, nullptr, 1514}, {1333, 20, nullptr, 1526},
    {1032, 0, "Last Login", 1517}, {1018, 21, nullptr, 1527},
};

// Takes seconds since 1970 and shows them in the computer's own time zone.
QString LocalTime(std::int64_t t, const char* format) {
    return QDateTime::fromSecsSinceEpoch(t).toString(QString::fromLatin1(format));
}

}  // namespace

// Applies to pages that already exist as well; an empty function brings the desktop back.
void CServerInfoPage::SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

CServerInfoPage::CServerInfoPage(IManagerHost* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner) {
    setObjectName(QStringLiteral("dlg_131"));
    // A QDialog is a separate window by default; this flag makes it an ordinary child that sits
    // inside its parent.
    setWindowFlags(Qt::Widget);
    auto* top = new QGridLayout(this);
    auto* info = new QGridLayout;
    int row = 0;
    for (const Field& f : kFields) {
        auto* label = new QLabel(this);
        utrix::SetControlId(label, f.label);
        if (f.fixed != nullptr) {
            label->setText(QString::fromLatin1(f.fixed));
        }
        auto* value = new QLabel(this);
        // Static later finds the label by this id, so it must be unique among the page's labels.
        utrix::SetControlId(value, f.value);
        // Device and user text is shown as it is, never read as mark-up.
        value->setTextFormat(Qt::PlainText);
        value->setFrameShape(QFrame::StyledPanel);
        value->setMinimumWidth(220);
        // Of the value labels, the memo alone may run over several lines.
        value->setWordWrap(f.value == 1527);
        info->addWidget(label, row, 0);
        info->addWidget(value, row++, 1);
    }
    top->addLayout(info, 0, 0);

    auto* checks = new QGridLayout;
    const std::pair<int, const char*> flags[] = {{1530, "Video"},
                                                 {1531, "Audio"},
                                                 {1532, "PTZ"},
                                                 {1528, "Connection check"},
                                                 {1529, "Information check"}};
    int c = 0;
    for (const auto& [id, text] : flags) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        utrix::SetControlId(l, id);
        // Three to a row: the fourth flag, c = 3, lands in row 1, column 0.
        checks->addWidget(l, c / 3, c % 3);
        ++c;
    }
    top->addLayout(checks, 1, 0);

    auto* box = new QGroupBox(this);
    utrix::SetControlId(box, 1029);
    auto* grid = new QGridLayout(box);
    for (int n = 0; n < 16; ++n) {
        // Numbers take ids 1481 to 1496 and names 1498 to 1513.
        m_numbers[static_cast<std::size_t>(n)] = new QLabel(QString::number(n + 1), box);
        utrix::SetControlId(m_numbers[static_cast<std::size_t>(n)], 1481 + n);
        m_names[static_cast<std::size_t>(n)] = new QLabel(QStringLiteral("-"), box);
        m_names[static_cast<std::size_t>(n)]->setTextFormat(Qt::PlainText);
        utrix::SetControlId(m_names[static_cast<std::size_t>(n)], 1498 + n);
        m_names[static_cast<std::size_t>(n)]->setMinimumWidth(110);
        // Two blocks of eight rows, each a number column and a name column: n = 9 goes to row 1,
        // columns 2 and 3.
        grid->addWidget(m_numbers[static_cast<std::size_t>(n)], n % 8, (n / 8) * 2);
        grid->addWidget(m_names[static_cast<std::size_t>(n)], n % 8, (n / 8) * 2 + 1);
    }
    top->addWidget(box, 2, 0);

    m_pHomepage = new QPushButton(QStringLiteral("Homepage"), this);
    utrix::SetControlId(m_pHomepage, 1017);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    m_pHomepage->setAutoDefault(false);
    m_pHomepage->hide();
    top->addWidget(m_pHomepage, 3, 0, Qt::AlignRight);
    top->setRowStretch(4, 1);
    connect(m_pHomepage, &QPushButton::clicked, this, [this] { OnHomepage(); });
    // Must come after the labels and the group box exist, because SetTexts uses the lookups
    // without a null check.
    SetTexts();
}

// Gives null for an id that no label here carries. Callers dereference the result directly, so
// they must pass ids created in the constructor.
QLabel* CServerInfoPage::Static(int id) const {
    return findChild<QLabel*>(QStringLiteral("ctl_%1").arg(id));
}

// Fill calls this again for each server shown, so captions are read anew from the string table;
// entries with text 0 keep their fixed caption.
void CServerInfoPage::SetTexts() {
    for (const Field& f : kFields) {
        if (f.text != 0) {
            Static(f.label)->setText(UiText(f.text));
        }
    }
    findChild<QGroupBox*>(QStringLiteral("ctl_1029"))->setTitle(UiText(22));
}

// n must be 0 to 15. A disabled channel shows "-" even when a name is passed. The colour is a
// COLORREF, with blue in the high byte, so 0xFF2020 becomes #2020ff in the style sheet.
void CServerInfoPage::SetChannel(int n, const QString& name, bool enabled) {
    QLabel* number = m_numbers[static_cast<std::size_t>(n)];
    number->setEnabled(enabled);
    // Enabled numbers in their own colour on a transparent background.
    number->setStyleSheet(enabled
                              ? QStringLiteral("background: transparent; color: %1;")
                                    .arg(platform::ColorrefToQColor(kChannelNumberColour).name())
                              : QStringLiteral("background: transparent;"));
    m_names[static_cast<std::size_t>(n)]->setText(enabled ? name : QStringLiteral("-"));
    m_names[static_cast<std::size_t>(n)]->setEnabled(enabled);
}

void CServerInfoPage::Fill(CInfoServer* server) {
    m_pServer = server;
    // Hidden before the early returns, so that no server and a virtual server both leave the
    // button out; the device branch shows it again when allowed.
    m_pHomepage->hide();
    if (server == nullptr) {
        return;
    }
    SetTexts();
    Static(1519)->setText(server->m_strName);
    QString group;
    if (m_pOwner != nullptr) {
        // Looked up by index; a group that is not in the lists leaves the field empty.
        if (const CGroupInfo* g = m_pOwner->Lists().FindGroup(server->m_nGroupIndex)) {
            group = g->m_strName;
        }
    }
    Static(1518)->setText(group);

    // A slot may be null, so both loops test the pointer before reading the channel.
    const auto channel = [server](int n) {
        return static_cast<const CChannelInfo*>(server->m_pChannel[n]);
    };
    // A virtual server, saved with type 1 by its dialog, has no device of its own to describe.
    if (server->m_byType != 0) {
        Static(1516)->setText(QStringLiteral("%1 %2").arg(UiText(211), UiText(2)));
        // The labels are reused, so without this the previous server's address, login and rights
        // would stay on the page.
        for (int id : {1522, 1520, 1525, 1523, 1524, 1515, 1521, 1526, 1514, 1517}) {
            Static(id)->clear();
        }
        for (int id : {1528, 1529}) {
            Static(id)->setEnabled(false);
        }
        Static(1527)->setText(server->m_strMemo);
        for (int n = 0; n < 16; ++n) {
            const CChannelInfo* c = channel(n);
            const bool on = c != nullptr && c->m_bUse && n < server->m_nMaxChannel;
            SetChannel(n, c != nullptr ? c->m_strName : QString(), on);
        }
        return;
    }

    const WORD model = server->String2Model();
    Static(1516)->setText(UiText(180));
    Static(1521)->setText(UiText(server->m_byIPType == 0 ? 39 : 40));
    // The relay's address is shown while the relay is in use, the device's information has not
    // been read and a relay address is known. OnHomepage reads this label, so the choice also
    // decides which address is opened.
    const bool relayAddress =
        server->m_bySWRUse != 0 && server->m_bInfoRead == 0 && !server->m_strSWRIP.isEmpty();
    Static(1522)->setText(relayAddress ? server->m_strSWRIP : server->m_strIP);
    Static(1520)->setText(server->m_strMAC);
    Static(1515)->setText(server->Model2Name(model));
    Static(1524)->setText(QString::number(server->m_nPort));
    Static(1525)->setText(server->m_strLoginID);
    // One star per character: a password of four shows as "****".
    Static(1523)->setText(QString(server->m_strLoginPW.size(), QLatin1Char('*')));
    // Indexed by the right, 0 to 3, where 1 and 3 share text 182; a higher value gives an empty
    // text.
    static constexpr int kRights[] = {181, 182, 183, 182};
    QString right = server->m_byRight <= 3 ? UiText(kRights[server->m_byRight]) : QString();
    Static(1526)->setText(UiText(server->m_bySWRUse != 0 ? 185 : 184));
    // Zero means no login time is known and leaves the field empty instead of showing a date in
    // 1970.
    Static(1517)->setText(server->m_tLastDateTime != 0
                              ? LocalTime(server->m_tLastDateTime, "yy-MM-dd HH:mm:ss")
                              : QString());
    Static(1527)->setText(server->m_strMemo);
    m_pHomepage->setVisible(model < 0x8000 && server->m_byRight != 0);

    // 0 enables video, audio and PTZ, and 8 disables them; otherwise bits 1, 2 and 4 stand for
    // them in that order. With 5, video and PTZ are enabled and audio is not.
    const BYTE caps = server->m_byCaps;
    const bool all = caps == 0;
    const bool none = caps == 8;
    Static(1530)->setEnabled(all || (!none && (caps & 1) != 0));
    Static(1531)->setEnabled(all || (!none && (caps & 2) != 0));
    Static(1532)->setEnabled(all || (!none && (caps & 4) != 0));
    // A partial set of capabilities replaces the text chosen from the right; 0 and 8 keep it.
    if (!all && !none) {
        right = QStringLiteral("User");
    }
    Static(1514)->setText(right);
    // State 1 enables the information check alone, state 2 both.
    Static(1528)->setEnabled(server->m_byWebState == 2);
    Static(1529)->setEnabled(server->m_byWebState >= 1);

    for (int n = 0; n < 16; ++n) {
        const CChannelInfo* c = channel(n);
        // Without a right no channel is enabled. The limit is tested against the channel's own
        // index here, while the virtual branch tests the slot number.
        const bool on = server->m_byRight != 0 && c != nullptr && c->m_bUse &&
                        c->m_nCHIndex < server->m_nMaxChannel;
        SetChannel(n, c != nullptr ? c->m_strName : QString(), on);
    }
}

bool CServerInfoPage::OnHomepage() {
    if (m_pServer == nullptr) {
        return false;
    }
    // The address comes from the label, so it is the one the user sees; the port and flag come
    // from the record.
    const std::optional<QUrl> url =
        HomepageUrl(Static(1522)->text(), m_pServer->m_wWebPort, m_pServer->m_byWebFlag);
    if (!url) {
        return false;
    }
    if (Opener()) {
        return Opener()(*url);
    }
    return QDesktopServices::openUrl(*url);
}

// QDialog would close on Esc and could press a button on Enter, which makes no sense for an
// embedded page. Accepting the event also keeps it from travelling on to the parent.
void CServerInfoPage::keyPressEvent(QKeyEvent* event) {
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
