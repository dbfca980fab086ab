/*
 * Builds the backup window and keeps its controls in step with the recorder picked in the list.
 * OnInitDialog opens the database, loads m_servers and the texts, and adds one list row per server
 * in the same order, so a row number is also an index into m_servers. A click goes through
 * OnClickServerList to ShowServerState, which finds the server's session and sets buttons,
 * pickers, range and status from it. The channel buttons and m_wChannelMask change together, with
 * bit i standing for button i + 1. Both ways of closing run CloseAll before QDialog's own
 * handling.
 */
#include "backup/main/CBackupDlg.h"

#include "backup/main/CAboutDlg.h"
#include "common/CLaunchToken.h"
#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CDaoRecordInfoSet.h"
#include "common/db/CDaoServerListSet.h"
#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "platform/colorref.h"
#include "platform/settings.h"
#include "platform/window_link.h"
#include "uictrl/CButtonCol.h"
#include "uictrl/CKCBusyProgressCtrl.h"
#include "uictrl/CXSBrowseFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each of these colours has equal red and blue bytes, so it reads the same in RGB and in
// COLORREF's BGR order.
constexpr platform::COLORREF kGrey = 0xC0C0C0;
constexpr platform::COLORREF kWhite = 0xFFFFFF;
// This green marks a channel switched on by its own button; kAllGreen marks those set by "A" or by
// a running session.
constexpr platform::COLORREF kClickGreen = 0x20DF20;
constexpr platform::COLORREF kAllGreen = 0x40C840;

// Channel i has control id 1574 + i. The "N" button sits at 1590, which leaves room for sixteen
// channel ids, 1574 to 1589.
constexpr int kFirstChannelId = 1574;
constexpr int kTrayId = 15000;

// The two 19 x 18 pictures of the server list: a recorder whose right is
// known, and one not yet asked.
QIcon ListIcon(bool known) {
    QPixmap pm(19, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(known ? QColor(70, 140, 200) : QColor(170, 170, 170));
    p.drawRect(1, 4, 16, 10);
    p.setBrush(known ? QColor(80, 220, 80) : QColor(120, 120, 120));
    p.drawRect(3, 10, 3, 2);
    p.setPen(QColor(230, 230, 230));
    p.drawLine(8, 7, 15, 7);
    p.drawLine(8, 9, 15, 9);
    return QIcon(pm);
}

QIcon ProgramIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(QColor(60, 120, 190));
    p.drawRoundedRect(2, 6, 28, 20, 3, 3);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(8, 11, 16, 10);
    p.setPen(QPen(QColor(40, 180, 60), 3));
    p.drawLine(16, 13, 16, 19);
    p.drawLine(12, 16, 16, 20);
    p.drawLine(20, 16, 16, 20);
    return QIcon(pm);
}

// Gives local time cut to the minute: the seconds in the format are a literal "00", so 14:05:37 is
// shown as 14:05:00.
QString RangeFormat(std::int64_t t) {
    const QDateTime d = QDateTime::fromSecsSinceEpoch(t);
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
}

}  // namespace

// The settings pointer is borrowed and must outlive the dialog. Only the controls are made here;
// data and texts arrive with OnInitDialog.
CBackupDlg::CBackupDlg(const QString& programFolder, platform::Settings* settings, QWidget* parent)
    : QDialog(parent), m_strProgramFolder(programFolder), m_pSettings(settings) {
    // OnInitDialog appends "Backup" straight to this path, so the slash has to be there.
    if (!m_strProgramFolder.endsWith(QChar('/'))) {
        m_strProgramFolder += QChar('/');
    }
    setObjectName(QStringLiteral("dlg_102"));
    setWindowTitle(QStringLiteral("Bakmor"));
    setWindowIcon(ProgramIcon());
    CButtonCol::SetBackupColours(true);
    BuildControls();
}

CBackupDlg::~CBackupDlg() {
    // Sessions (and their windows) go before the servers they point at.
    m_sessions.clear();
    for (CInfoServer* server : m_servers) {
        delete server;
    }
    m_servers.clear();
    {
        // The inner block gives the lock back before the database goes. The record set was built
        // on the database pointer, so it is released first.
        std::lock_guard<std::recursive_mutex> hold(m_recordInfoLock);
        m_pRecordInfoSet.reset();
    }
    m_pDatabase.reset();
}

// Places the controls at fixed coordinates and names each by its id. ApplyTexts and EnableButtons
// find them again by these names and skip a name they can't find, so a changed id fails silently.
void CBackupDlg::BuildControls() {
    setFont(QFont(QStringLiteral("Lucida Console"), 9));
    setFixedSize(600, 452);
    auto label = [this](int id, const QRect& r, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("ctl_%1").arg(id));
        l->setGeometry(r);
        return l;
    };
    auto button = [this](int id, const QRect& r, const QString& text = QString()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("ctl_%1").arg(id));
        b->setGeometry(r);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("ctl_1087"));
    m_pList->setGeometry(10, 10, 258, 300);
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(2);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setIconSize(QSize(19, 18));
    m_pList->header()->setStretchLastSection(false);
    connect(m_pList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        OnClickServerList(m_pList->indexOfTopLevelItem(item));
    });

    label(1011, QRect(280, 10, 310, 16));
    m_pRangeBegin = label(1005, QRect(290, 28, 200, 16));
    m_pRangeEnd = label(1008, QRect(290, 46, 200, 16));

    label(1012, QRect(280, 70, 310, 16));
    for (int i = 0; i < CBackupSession::kChannels; ++i) {
        auto* b = new CButtonCol(this);
        b->setObjectName(QStringLiteral("ctl_%1").arg(kFirstChannelId + i));
        b->setText(QString::number(i + 1));
        // Eight buttons to a row: index 9 is column 1 of row 1, at x = 280 + 34 = 314 and y = 88 +
        // 28 = 116.
        b->setGeometry(280 + (i % 8) * 34, 88 + (i / 8) * 28, 32, 26);
        // A database index of -1 makes OnChannelButton ignore the click, so the channels are dead
        // until a server's state is shown.
        b->SetDBIndex(-1);
        b->SetColBkg(kGrey);
        const int id = kFirstChannelId + i;
        connect(b, &QPushButton::clicked, this, [this, id] { OnChannelButton(id); });
        m_channelButtons.push_back(b);
    }
    QPushButton* none = button(1590, QRect(556, 88, 32, 26), QStringLiteral("N"));
    QPushButton* all = button(1591, QRect(556, 116, 32, 26), QStringLiteral("A"));
    none->setEnabled(false);
    all->setEnabled(false);
    connect(none, &QPushButton::clicked, this, [this] { OnChannelNone(); });
    connect(all, &QPushButton::clicked, this, [this] { OnChannelAll(); });

    label(1013, QRect(280, 150, 310, 16));
    m_pBeginDate = new QDateEdit(this);
    m_pBeginDate->setObjectName(QStringLiteral("ctl_1000"));
    m_pBeginDate->setGeometry(280, 168, 170, 22);
    m_pBeginTime = new QTimeEdit(this);
    m_pBeginTime->setObjectName(QStringLiteral("ctl_1001"));
    m_pBeginTime->setGeometry(456, 168, 100, 22);
    m_pEndDate = new QDateEdit(this);
    m_pEndDate->setObjectName(QStringLiteral("ctl_1002"));
    m_pEndDate->setGeometry(280, 194, 170, 22);
    m_pEndTime = new QTimeEdit(this);
    m_pEndTime->setObjectName(QStringLiteral("ctl_1003"));
    m_pEndTime->setGeometry(456, 194, 100, 22);
    for (QDateEdit* d : {m_pBeginDate, m_pEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd (ddd)"));
    }
    for (QTimeEdit* t : {m_pBeginTime, m_pEndTime}) {
        t->setDisplayFormat(QStringLiteral(" HH:mm:00"));
    }

    label(1014, QRect(280, 226, 310, 16));
    m_pFolder = label(1007, QRect(280, 244, 270, 22));
    m_pFolder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPushButton* folder = button(1103, QRect(556, 244, 32, 22), QStringLiteral("..."));
    folder->setEnabled(false);
    connect(folder, &QPushButton::clicked, this, [this] { OnFolderButton(); });

    label(1015, QRect(280, 276, 310, 16));
    m_pStatus = label(1009, QRect(280, 294, 310, 32));
    m_pStatus->setWordWrap(true);

    m_pProgress = new CKCBusyProgressCtrl(10, 0, this);
    m_pProgress->Create(this, QRect(10, 320, 580, 22), 1006);
    m_pProgress->setObjectName(QStringLiteral("ctl_1006"));

    QPushButton* getInfo = button(1004, QRect(10, 354, 110, 28));
    QPushButton* start = button(3, QRect(130, 354, 90, 28));
    QPushButton* stop = button(4, QRect(226, 354, 90, 28));
    QPushButton* pause = button(6, QRect(322, 354, 90, 28));
    QPushButton* hide = button(7, QRect(418, 354, 80, 28));
    QPushButton* close = button(2, QRect(504, 354, 86, 28));
    // These wait for a server's state: ShowServerState decides which of them can be pressed.
    for (QPushButton* b : {getInfo, start, stop, pause}) {
        b->setEnabled(false);
    }
    connect(getInfo, &QPushButton::clicked, this, [this] { OnGetInfo(); });
    connect(start, &QPushButton::clicked, this, [this] { OnBackupStart(); });
    connect(stop, &QPushButton::clicked, this, [this] { OnBackupStop(); });
    connect(pause, &QPushButton::clicked, this, [this] { OnBackupPause(); });
    connect(hide, &QPushButton::clicked, this, [this] { OnHide(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    label(1010, QRect(10, 420, 300, 16), QStringLiteral("Bakmor version 1.3.3"));
}

// A number outside the table gives an empty string, so missing texts leave blank labels instead of
// failing.
QString CBackupDlg::Text(int n) const {
    return n >= 0 && n < m_texts.size() ? m_texts.at(n) : QString();
}

// With a sink set, no box appears and the call returns as soon as the sink does. Otherwise exec()
// blocks the caller while its own event loop still delivers timers and other events.
void CBackupDlg::Message(const QString& text, bool exclamation) {
    if (m_messageSink) {
        m_messageSink(text, exclamation);
        return;
    }
    QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QStringLiteral("Bakmor"), text, QMessageBox::Ok, this);
    box.exec();
}

// Goes on even when OpenDatabase fails: the result is not used, and texts that were not loaded
// stay blank. The texts must be loaded before ApplyTexts and the header labels read them.
void CBackupDlg::OnInitDialog() {
    OpenDatabase();
    ApplyTexts();
    m_pStatus->clear();

    m_pList->setHeaderLabels({Text(12), Text(13)});
    m_pList->setColumnWidth(0, 120);
    m_pList->setColumnWidth(1, 132);
    m_pList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_pList->clear();
    // Rows are added in m_servers order, which ServerAt relies on. A right of 0 gives the grey
    // "not asked" icon; only 1 and 2 have fixed names.
    for (CInfoServer* server : m_servers) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, server->m_strName);
        item->setIcon(0, ListIcon(server->m_byRight != 0));
        item->setText(1, server->m_byRight == 1   ? QStringLiteral("ADMIN")
                         : server->m_byRight == 2 ? QStringLiteral("GUEST")
                                                  : Text(30));
        item->setTextAlignment(1, Qt::AlignCenter);
    }

    m_nKeepAliveTimer = startTimer(kKeepAliveMs);

    // The backup folder: the stored one, or the program folder's "Backup",
    // made and stored.
    QString folder = m_pSettings->GetString(QStringLiteral("BackupFolder"));
    // The key's presence decides, not its content: a stored empty folder stays empty, and
    // OnFolderButton then opens its browser at the program folder.
    if (!m_pSettings->Contains(QStringLiteral("BackupFolder"))) {
        folder = m_strProgramFolder + QStringLiteral("Backup");
        QDir().mkpath(folder);
        m_pSettings->SetBackupFolder(folder);
    }
    m_strBackupFolder = folder;
    m_pFolder->setText(m_strBackupFolder);

    m_nSelected = -1;
    // The first server's state is shown but its row does not count as selected. With m_nSelected
    // at 0, OnClickServerList would take the user's first click on that row for a repeat and
    // ignore it.
    if (!m_servers.empty()) {
        ShowServerState(0);
        m_nSelected = -1;
    }
    m_pProgress->SetMode(CKCBusyProgressCtrl::kProgress);
    m_pProgress->SetNumSteps(10);
    m_pProgress->SetTextShow(1);
    m_pProgress->SetColBlockFaceHi(kWhite);
    m_pProgress->SetRange(0, 100);
    m_pProgress->SetCurPos(0);
    m_pProgress->update();
    m_bBackupRunning = 0;
    m_bHasSession = 0;
}

// Loads the servers and texts and makes the record set in one try block; a CDaoException that gets
// here drops the database, is reported and gives false. LoadServers catches its own, so a bad
// ServerList table still lets the texts load and the result be true.
bool CBackupDlg::OpenDatabase() {
    try {
        m_pDatabase = std::make_unique<CDaoDatabase>();
        m_pDatabase->Open(CDaoDatabase::DefaultPath(m_strProgramFolder));
        LoadServers();
        LoadStrings();
        m_pRecordInfoSet = std::make_unique<CDaoRecordInfoSet>(m_pDatabase.get());
        return true;
    } catch (const CDaoException& e) {
        m_pDatabase.reset();
        Message(QStringLiteral("The data file could not be opened because of this error: \n") +
                    e.GetErrorMessage(),
                true);
        return false;
    }
}

// Deletes the old server objects before reading, so no session may still point at one when this is
// called.
void CBackupDlg::LoadServers() {
    for (CInfoServer* server : m_servers) {
        delete server;
    }
    m_servers.clear();
    try {
        CDaoServerListSet rs(m_pDatabase.get());
        // Only rows of type 0 are read, and their [Index] order becomes the order of the list.
        rs.SetFilter(QStringLiteral("[Type] = ?"), {0});
        rs.m_strSort = QStringLiteral("[Index]");
        rs.Open();
        if (rs.GetRecordCount() > 0) {
            for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
                // The unique_ptr frees a server that the model test below turns down; release()
                // hands an accepted one to m_servers, whose entries are deleted by hand.
                auto server = std::make_unique<CInfoServer>();
                server->m_nGroupIndex = rs.m_GroupIndex;
                server->m_nIndex = rs.m_Index;
                server->m_strIP = rs.m_IP;
                server->m_byIPType = rs.m_IPType;
                server->m_strMAC = rs.m_MAC;
                server->m_strMemo = rs.m_Memo;
                server->m_strModel = rs.m_Model;
                server->m_strName = rs.m_Name;
                server->m_strLoginID = rs.m_LoginID;
                server->m_strLoginPW = rs.m_LoginPW;
                server->m_bySWRUse = rs.m_SWRUse;
                server->m_nPort = rs.m_Port;
                server->m_byRight = rs.m_Right;
                server->m_byType = rs.m_Type;
                server->m_tLastDateTime = rs.m_LastDateTime;
                server->SetMaxChannel();
                const unsigned model = server->String2Model();
                // Both ends are included: 0x8001 and 0x8FFF are kept, while 0x8000 and 0x9000 are
                // left out of the list without a message.
                if (model >= 0x8001 && model <= 0x8FFF) {
                    m_servers.push_back(server.release());
                }
            }
        }
        rs.Close();
    } catch (const CDaoException& e) {
        Message(QStringLiteral("ServerList table open error : \n") + e.GetErrorMessage(), true);
    }
}

// Copies the table in order, so a text's position in m_texts is the number that Text() takes.
void CBackupDlg::LoadStrings() {
    CUiStringTable& table = CUiStringTable::Instance();
    table.Load(m_pDatabase.get(), CUiStringTable::kBackup);
    m_texts.clear();
    for (int i = 0; i < table.GetSize(); ++i) {
        m_texts << table.GetAt(i);
    }
}

// Array positions map to text numbers: headings 1011 to 1015 take texts 1 to 5, and the buttons
// take 6 to 11, so 1004 gets 6 and button 2 gets 11. Reordering an array moves captions to other
// controls.
void CBackupDlg::ApplyTexts() {
    const int headings[] = {1011, 1012, 1013, 1014, 1015};
    for (int i = 0; i < 5; ++i) {
        if (auto* l = findChild<QLabel*>(QStringLiteral("ctl_%1").arg(headings[i]))) {
            l->setText(Text(i + 1));
        }
    }
    const int buttons[] = {1004, 4, 6, 3, 7, 2};
    for (int i = 0; i < 6; ++i) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(buttons[i]))) {
            b->setText(Text(i + 6));
        }
    }
}

// Returns null for -1 (nothing selected) and for any row past the end; the callers test for that
// instead of checking the row themselves.
CInfoServer* CBackupDlg::ServerAt(int item) const {
    return item >= 0 && item < static_cast<int>(m_servers.size())
               ? m_servers[static_cast<std::size_t>(item)]
               : nullptr;
}

// The server holds a position in m_sessions, not a pointer, so taking a session out of the middle
// would make later servers find the wrong one. Null means no session; the result stays owned by
// m_sessions.
CBackupSession* CBackupDlg::SessionOf(const CInfoServer* server) const {
    if (server == nullptr || server->m_nSession < 0 ||
        server->m_nSession >= static_cast<int>(m_sessions.size())) {
        return nullptr;
    }
    return m_sessions[static_cast<std::size_t>(server->m_nSession)].get();
}

void CBackupDlg::SetStatus(const QString& text) {
    m_pStatus->setText(text);
}

QString CBackupDlg::StatusText() const {
    return m_pStatus->text();
}

QString CBackupDlg::RangeText(bool end) const {
    return (end ? m_pRangeEnd : m_pRangeBegin)->text();
}

bool CBackupDlg::RangeTextHighlighted() const {
    return m_bHasSession != 0;
}

void CBackupDlg::RefreshRangeColours() {
    // Magenta while the shown server has a session, black otherwise.
    const QString style = m_bHasSession ? QStringLiteral("color: #FF00FF; background: transparent;")
                                        : QStringLiteral("color: black; background: transparent;");
    m_pRangeBegin->setStyleSheet(style);
    m_pRangeEnd->setStyleSheet(style);
}

// The ids are the numbers in the "ctl_" names; one without a push button is skipped.
void CBackupDlg::EnableButtons(std::initializer_list<int> ids, bool on) {
    for (int id : ids) {
        if (auto* b = findChild<QPushButton*>(QStringLiteral("ctl_%1").arg(id))) {
            b->setEnabled(on);
        }
    }
}

// The index must already be in range, as nothing checks it here. A dbIndex of -1 locks the button
// against clicks and 1 opens it; status 1 means chosen. The mask is not touched, so callers update
// m_wChannelMask themselves.
void CBackupDlg::SetChannelButton(int index, int dbIndex, int status, unsigned colour) {
    CButtonCol* b = m_channelButtons[static_cast<std::size_t>(index)];
    b->SetDBIndex(dbIndex);
    b->SetStatus(status);
    b->SetColBkg(colour);
    b->update();
}

void CBackupDlg::ResetChannelButtons() {
    for (int i = 0; i < CBackupSession::kChannels; ++i) {
        SetChannelButton(i, -1, 0, kGrey);
    }
}

// Drops the seconds, which the picker can hold from SetPickers although its format always shows
// "00". A held 10:15:42 is read as 10:15:00, matching what the user sees.
std::int64_t CBackupDlg::PickedBegin() const {
    const QTime t = m_pBeginTime->time();
    return QDateTime(m_pBeginDate->date(), QTime(t.hour(), t.minute(), 0)).toSecsSinceEpoch();
}

std::int64_t CBackupDlg::PickedEnd() const {
    const QTime t = m_pEndTime->time();
    return QDateTime(m_pEndDate->date(), QTime(t.hour(), t.minute(), 0)).toSecsSinceEpoch();
}

void CBackupDlg::SetPickers(std::int64_t begin, std::int64_t end) {
    const QDateTime b = QDateTime::fromSecsSinceEpoch(begin);
    const QDateTime e = QDateTime::fromSecsSinceEpoch(end);
    m_pBeginDate->setDate(b.date());
    m_pBeginTime->setTime(b.time());
    m_pEndDate->setDate(e.date());
    m_pEndTime->setTime(e.time());
}

void CBackupDlg::OnClickServerList(int item) {
    // A second click on the selected row does nothing; otherwise it would overwrite the times and
    // channels the user has just picked.
    if (item == -1 || item == m_nSelected) {
        return;
    }
    // Set before ShowServerState, because OnChannelAll, called from there, finds its server
    // through m_nSelected and not through the row passed in.
    m_nSelected = item;
    ShowServerState(item);
    m_pRangeBegin->update();
    m_pRangeEnd->update();
}

// Has three outcomes. Without a session, everything is cleared and only "get info" may be enabled,
// for right 1. With a running session, its own times and channels are shown and locked. With an
// idle one, the whole recorded range and every channel are offered as the starting choice.
void CBackupDlg::ShowServerState(int item) {
    CInfoServer* server = ServerAt(item);
    if (server == nullptr) {
        return;
    }
    CBackupSession* session = SessionOf(server);
    if (session == nullptr) {
        m_bHasSession = 0;
        m_wChannelMask = 0;
        ResetChannelButtons();
        EnableButtons({1004}, server->m_byRight == 1);
        EnableButtons({1590, 1591, 1103, 4, 6, 3}, false);
        SetStatus(Text(24));
        m_pRangeBegin->clear();
        m_pRangeEnd->clear();
        RefreshRangeColours();
        return;
    }
    m_bHasSession = 1;
    m_pRangeBegin->setText(RangeFormat(session->m_tRangeBegin));
    m_pRangeEnd->setText(RangeFormat(session->m_tRangeEnd));
    if (session->m_bRunning) {
        SetPickers(session->m_tBegin, session->m_tEnd);
        m_wChannelMask = session->m_wChannelMask;
        for (int i = 0; i < CBackupSession::kChannels; ++i) {
            // A mask of 0x0005 turns buttons 1 and 3 green and the rest white. The index -1 keeps
            // them from being switched while the copy runs.
            const bool chosen = (m_wChannelMask & (1u << i)) != 0;
            SetChannelButton(i, -1, chosen ? 1 : 0, chosen ? kAllGreen : kWhite);
        }
        EnableButtons({1004, 1590, 1591, 1103}, false);
        EnableButtons({4, 6, 3}, true);
        SetStatus(Text(23));
    } else {
        SetPickers(session->m_tRangeBegin, session->m_tRangeEnd);
        // Sets the mask as well as the buttons, so whatever was chosen for the server shown before
        // does not carry over.
        OnChannelAll();
        EnableButtons({1590, 1591, 1103, 4, 6, 3}, true);
        SetStatus(Text(22));
    }
    RefreshRangeColours();
}

// Switches one channel on or off in both the button and the mask. Id 1577 is index 3, so a click
// flips bit 0x0008 and leaves the other channels alone.
void CBackupDlg::OnChannelButton(int id) {
    const int index = id - kFirstChannelId;
    if (index < 0 || index >= CBackupSession::kChannels) {
        return;
    }
    CButtonCol* b = m_channelButtons[static_cast<std::size_t>(index)];
    if (b->GetDBIndex() == -1) {
        return;
    }
    if (b->GetStatus() == 1) {
        SetChannelButton(index, 1, 0, kWhite);
        m_wChannelMask = static_cast<std::uint16_t>(m_wChannelMask & ~(1u << index));
    } else {
        SetChannelButton(index, 1, 1, kClickGreen);
        m_wChannelMask = static_cast<std::uint16_t>(m_wChannelMask | (1u << index));
    }
}

// Unchooses every channel but leaves those the recorder has clickable; buttons past its channel
// count are locked with -1.
void CBackupDlg::OnChannelNone() {
    CInfoServer* server = ServerAt(m_nSelected);
    if (server == nullptr) {
        return;
    }
    const int count = CBackupSession::ChannelCount(*server);
    for (int i = 0; i < CBackupSession::kChannels; ++i) {
        if (i < count) {
            SetChannelButton(i, 1, 0, kWhite);
        } else {
            SetChannelButton(i, -1, 0, kGrey);
        }
    }
    m_wChannelMask = 0;
}

void CBackupDlg::OnChannelAll() {
    CInfoServer* server = ServerAt(m_nSelected);
    if (server == nullptr) {
        return;
    }
    const int count = CBackupSession::ChannelCount(*server);
    for (int i = 0; i < CBackupSession::kChannels; ++i) {
        if (i < count) {
            SetChannelButton(i, 1, 1, kAllGreen);
        } else {
            SetChannelButton(i, -1, 0, kWhite);
        }
    }
    // Sets one bit for each channel the recorder has: with 4 channels, (1 << 4) - 1 = 15, which is
    // bits 0 to 3.
    m_wChannelMask = static_cast<std::uint16_t>(count == 16 ? 0xFFFF : (1u << count) - 1);
}

void CBackupDlg::OnFolderButton() {
    QString chosen = m_strBackupFolder;
    CXSBrowseFolder browser;
    browser.ModifyStyle(0x40, 0);
    browser.SetTitle(QStringLiteral("Folder select :"));
    browser.SetInitPath(chosen.isEmpty() ? m_strProgramFolder : chosen);
    QString path = chosen;
    // Unless the browser returns RET_OK, the chosen folder stays the current one, and the test
    // below then stores nothing.
    if (browser.Show(this, &path) == CXSBrowseFolder::RET_OK) {
        chosen = path;
    }
    if (chosen != m_strBackupFolder) {
        m_strBackupFolder = chosen;
        m_pSettings->SetBackupFolder(chosen);
        m_pFolder->setText(m_strBackupFolder);
    }
}

// Makes the tray icon or the fallback window on first use and keeps it; later calls only show it
// again.
void CBackupDlg::OnHide() {
    hide();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        if (m_pTray == nullptr) {
            m_pTray = new QSystemTrayIcon(windowIcon(), this);
            m_pTray->setObjectName(QStringLiteral("tray_%1").arg(kTrayId));
            m_pTray->setToolTip(QStringLiteral("Bakmor"));
            auto* menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("menu_386"));
            QAction* show = menu->addAction(QStringLiteral("Backup 프로그램 보기"));
            show->setObjectName(QStringLiteral("cmd_32771"));
            connect(show, &QAction::triggered, this, [this] { OnShowProgram(); });
            m_pTray->setContextMenu(menu);
            connect(m_pTray, &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason r) {
                        if (r == QSystemTrayIcon::DoubleClick) {
                            OnShowProgram();
                        }
                    });
        }
        m_pTray->show();
        return;
    }
    // No tray here: a small window offers the same way back.
    if (m_pTrayFallback == nullptr) {
        m_pTrayFallback = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        m_pTrayFallback->setObjectName(QStringLiteral("tray_%1").arg(kTrayId));
        m_pTrayFallback->setWindowTitle(QStringLiteral("Bakmor"));
        auto* layout = new QVBoxLayout(m_pTrayFallback);
        auto* show = new QPushButton(QStringLiteral("Backup 프로그램 보기"), m_pTrayFallback);
        show->setObjectName(QStringLiteral("cmd_32771"));
        layout->addWidget(show);
        connect(show, &QPushButton::clicked, this, [this] { OnShowProgram(); });
        // The fallback window has no parent to delete it, so its deletion is tied to the dialog's
        // end here.
        connect(this, &QObject::destroyed, m_pTrayFallback, &QObject::deleteLater);
    }
    m_pTrayFallback->show();
}

void CBackupDlg::OnShowProgram() {
    if (m_pTray != nullptr) {
        m_pTray->hide();
    }
    if (m_pTrayFallback != nullptr) {
        m_pTrayFallback->hide();
    }
    show();
    raise();
    activateWindow();
}

// Listens under the window title, so the title must be set first and has to match what senders
// look for. A frame with another dwData is answered with 0; the raise request shows the window and
// gets 1. Returns false when listening could not start.
bool CBackupDlg::ListenForSiblings() {
    m_pLink = std::make_unique<platform::WindowLinkListener>(
        [this](const platform::WindowFrame& frame) -> std::uint32_t {
            if (frame.dwData != CLaunchToken::kRaiseDwData) {
                return 0;
            }
            OnShowProgram();
            return 1;
        });
    return m_pLink->Listen(windowTitle()) == platform::WindowLinkListener::ListenStatus::Listening;
}

void CBackupDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// QDialog would turn Esc into reject(), which here closes every backup, so these keys are consumed
// before the base class sees them.
void CBackupDlg::keyPressEvent(QKeyEvent* e) {
    // Esc and Enter never end the dialog.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CBackupDlg::contextMenuEvent(QContextMenuEvent* e) {
    // The window menu's about item (command 16).
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("Bakmor 정보(&A)..."));
    about->setObjectName(QStringLiteral("cmd_16"));
    // exec() returns null when the menu is dismissed, and then nothing opens.
    if (menu.exec(e->globalPos()) == about) {
        OnAbout();
    }
}

void CBackupDlg::accept() {
    // Enter reaches here through default buttons only; there are none.
}

void CBackupDlg::reject() {
    // Button 2 and the window's close: the closing of every backup.
    if (!m_bClosed) {
        CloseAll();
    }
    QDialog::reject();
}

// QDialog::closeEvent calls reject() itself on a visible dialog, so one close can pass through
// both methods; each tests m_bClosed before calling CloseAll.
void CBackupDlg::closeEvent(QCloseEvent* e) {
    if (!m_bClosed) {
        CloseAll();
    }
    QDialog::closeEvent(e);
}

void CBackupDlg::timerEvent(QTimerEvent* e) {
    // Timers with other ids belong to the base class and are passed on.
    if (e->timerId() == m_nKeepAliveTimer) {
        OnKeepAlive();
        return;
    }
    QDialog::timerEvent(e);
}
