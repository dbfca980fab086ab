/*
 * Connects the setup session with the manager window. The constructor makes the link, the session
 * and the pages, and routes button clicks and timer ticks into the session. Most other methods
 * serve the session as its host: they change buttons, switch and fill pages, ask questions and
 * hold the window during a close wait. Widgets are found in the window by their ctl_ number, and a
 * missing one is skipped. The hooks are optional, so each is tested before use.
 */
#include "manager/setup/CManagerSetup.h"

#include "common/db/CUiStringTable.h"
#include "manager/devices/ManagerMessage.h"
#include "manager/setup/CBasicSetupPage.h"
#include "manager/setup/CCommSetupPage.h"
#include "manager/setup/CEventSetupPage.h"
#include "manager/setup/CRecordSetupPage.h"
#include "manager/setup/CScreenSetupPage.h"
#include "manager/setup/CServocSetupLink.h"
#include "manager/setup/CSystemSetupPage.h"
#include "outside/Servoc/CInfoServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The buttons that have no use in setup mode; a DVR keeps its page buttons.
constexpr int kAllButtons[] = {1008, 1007, 1005, 1006, 1001, 1002, 1003, 1010, 1004, 1011, 1009};
// The order matches the labels in EnterSetupLook: 1010 is fourth and becomes Comm.
constexpr int kPageButtons[] = {1001, 1002, 1003, 1010, 1004};

QString TwoLines(int first, int second) {
    return QStringLiteral("%1\n%2").arg(UiText(first), UiText(second));
}

}  // namespace

CManagerSetup::CManagerSetup(QWidget* window, Hooks hooks)
    : QObject(window), m_window(window), m_hooks(std::move(hooks)) {
    // The session is built on the link, this host and the blocks, so the link must exist first.
    m_link = std::make_unique<CServocSetupLink>(window);
    m_session = std::make_unique<CSetupSession>(*m_link, *this, m_blocks);
    CSetupPage::Context context;
    // Looked up at each call, so the pages follow the server selected at that time; with none
    // selected the model code is 0.
    context.modelCode = [this] {
        CInfoServer* s = SelectedServer();
        return s != nullptr ? static_cast<unsigned>(s->String2Model()) : 0u;
    };
    context.text = [](int n) { return UiText(n); };
    // The index is the page number that Page looks up; PageLoaded and BlockSent rely on these
    // positions.
    m_pages[2] = new CScreenSetupPage(m_blocks, context);
    m_pages[3] = new CRecordSetupPage(m_blocks, context);
    m_pages[4] = new CEventSetupPage(m_blocks, context);
    m_pages[5] = new CCommSetupPage(m_blocks, context);
    m_pages[6] = new CSystemSetupPage(m_blocks, context);
    m_pages[7] = new CBasicSetupPage(m_blocks, context);
    for (int p = kFirstPage; p <= kLastPage; ++p) {
        m_pages[static_cast<std::size_t>(p)]->Create(window);
    }
    if (m_hooks.liveCheckTimer != nullptr) {
        connect(m_hooks.liveCheckTimer, &QTimer::timeout, this,
                [this] { m_session->OnLiveCheckTimer(); });
    }
    const auto button = [this](int id) {
        return m_window->findChild<QAbstractButton*>(QStringLiteral("ctl_%1").arg(id));
    };
    if (QAbstractButton* setup = button(1007)) {
        connect(setup, &QAbstractButton::clicked, this, [this] { m_session->Start(); });
    }
    for (int id : kPageButtons) {
        if (QAbstractButton* b = button(id)) {
            // These buttons have other labels outside setup mode, so a click reaches the session
            // only while setup is on.
            connect(b, &QAbstractButton::clicked, this, [this, id] {
                if (m_session->InSetupMode()) {
                    m_session->OnPageButton(id);
                }
            });
        }
    }
}

CManagerSetup::~CManagerSetup() = default;

// Gives null outside the page range; PageLoaded and FocusControl then do nothing.
CSetupPage* CManagerSetup::Page(int page) const {
    return page >= kFirstPage && page <= kLastPage ? m_pages[static_cast<std::size_t>(page)]
                                                   : nullptr;
}

CInfoServer* CManagerSetup::SelectedServer() const {
    return m_hooks.selected ? m_hooks.selected() : nullptr;
}

void CManagerSetup::Show(int id, bool on) {
    if (auto* w = m_window->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id))) {
        w->setVisible(on);
    }
}

void CManagerSetup::Enable(int id, bool on) {
    if (auto* w = m_window->findChild<QWidget*>(QStringLiteral("ctl_%1").arg(id))) {
        w->setEnabled(on);
    }
}

void CManagerSetup::SetText(int id, const QString& text) {
    if (auto* b = m_window->findChild<QAbstractButton*>(QStringLiteral("ctl_%1").arg(id))) {
        b->setText(text);
    }
}

// Hides the listed buttons, then for a DVR brings five back under page names, disabled until
// EnablePageButtons turns them on. For other devices they stay hidden.
void CManagerSetup::EnterSetupLook(bool dvr) {
    if (m_hooks.setSetupMode) {
        m_hooks.setSetupMode(true);
    }
    for (int id : kAllButtons) {
        Show(id, false);
    }
    if (dvr) {
        static constexpr const char* kLabels[] = {"Screen", "Record", "Event", "Comm", "System"};
        for (int i = 0; i < 5; ++i) {
            Show(kPageButtons[i], true);
            SetText(kPageButtons[i], QString::fromLatin1(kLabels[i]));
            Enable(kPageButtons[i], false);
        }
    }
    SetText(2, QStringLiteral("Exit"));
    Enable(1000, false);
}

// Reverses EnterSetupLook: the buttons return and get their texts from the string table again, as
// setup had replaced them.
void CManagerSetup::LeaveSetupLook() {
    for (int id : kAllButtons) {
        Show(id, true);
    }
    SetText(1010, UiText(36));
    SetText(1001, TwoLines(1, 3));
    SetText(1002, TwoLines(1, 4));
    SetText(1003, TwoLines(1, 5));
    SetText(1004, TwoLines(2, 3));
    SetText(2, UiText(9));
    if (m_hooks.setSetupMode) {
        m_hooks.setSetupMode(false);
    }
    for (int id : {1000, 1001, 1010, 1004}) {
        Enable(id, true);
    }
}

void CManagerSetup::EnablePageButtons(bool on) {
    for (int id : kPageButtons) {
        Enable(id, on);
    }
}

void CManagerSetup::ShowPage(int page) {
    if (m_hooks.showPage) {
        m_hooks.showPage(page);
    }
}

// Fills the page whose block has arrived. Servoc page numbers differ from the window's: 1 to 5 map
// to 2 to 6, 9 maps to 7, and a 0 entry means there is no page to fill.
void CManagerSetup::PageLoaded(int servocPage) {
    static constexpr int kPageOf[10] = {0, 2, 3, 4, 5, 6, 0, 0, 0, 7};
    if (servocPage >= 1 && servocPage <= 9 && kPageOf[servocPage] != 0) {
        if (CSetupPage* page = Page(kPageOf[servocPage])) {
            page->FillControls();
        }
    }
}

void CManagerSetup::FocusControl(int page, int control) {
    if (CSetupPage* p = Page(page)) {
        p->FocusControl(control);
    }
}

void CManagerSetup::StartLiveCheckTimer() {
    if (m_hooks.liveCheckTimer != nullptr) {
        m_hooks.liveCheckTimer->start();
    }
}

void CManagerSetup::StopLiveCheckTimer() {
    if (m_hooks.liveCheckTimer != nullptr) {
        m_hooks.liveCheckTimer->stop();
    }
}

void CManagerSetup::ShowText(int text) {
    ManagerMessage(m_window, UiText(text));
}

void CManagerSetup::ShowMessage(const QString& message) {
    ManagerMessage(m_window, message);
}

ISetupHost::Answer CManagerSetup::Ask(int text) {
    switch (ManagerMessage(m_window, UiText(text), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return kYes;
        case QMessageBox::No:
            return kNo;
        // Any result but Yes or No counts as cancel.
        default:
            return kCancel;
    }
}

// Returns at once; the rest runs from the timer after ms milliseconds. Override cursors are
// stacked, so the one set here needs exactly one restore.
void CManagerSetup::BeginCloseWait(int ms) {
    // The device restarts with its new settings: no input meanwhile, but the
    // window keeps painting and notices keep coming.
    m_waiting = true;
    m_window->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With this object as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(ms, this, [this] {
        QApplication::restoreOverrideCursor();
        m_window->setEnabled(true);
        m_waiting = false;
        // Called last, when the window takes input again and m_waiting is down, so the session can
        // go on with a usable window.
        m_session->CloseWaitOver();
    });
}

void CManagerSetup::ShowServer() {
    if (m_hooks.showServer) {
        m_hooks.showServer();
    }
}

bool CManagerSetup::SendDiscoverySettings(const QByteArray& block) {
    return m_hooks.sendDiscoverySettings ? m_hooks.sendDiscoverySettings(block) : false;
}

void CManagerSetup::BlockSent(int servocPage) {
    // Servoc page 9 is the basic page at index 7, as in PageLoaded; the cast relies on the
    // constructor putting a CBasicSetupPage there.
    if (servocPage == 9) {
        static_cast<CBasicSetupPage*>(Page(7))->ForgetAdmin();
    }
}
