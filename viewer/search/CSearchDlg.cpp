/*
 * Runs the search window's life around one reserved tab. OnSearch reserves the tab and creates the
 * window, whose two pages share one frame and are switched by the radio buttons. The tab is given
 * up once, either by OnPlay to the playback or by OnClose, and m_bHoldsSession records that this
 * has happened. Both release the host's reservation only while it still names this window's tab.
 */
#include "viewer/search/CSearchDlg.h"

#include "viewer/search/CFileSearchDlg.h"
#include "viewer/search/CRecordSearchDlg.h"
#include "viewer/search/ISearchHost.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Dialog 139 is 515 x 409 dialog units of the 8-point dialog font: a unit
// is 7/4 pixels across and 13/8 down.
constexpr int DuX(int du) {
    // Multiplying before dividing keeps the fraction until the end, then drops it: 515 units
    // become 901 pixels.
    return du * 7 / 4;
}
constexpr int DuY(int du) {
    return du * 13 / 8;
}

QRect DuRect(int x, int y, int w, int h) {
    return QRect(DuX(x), DuY(y), DuX(w), DuY(h));
}

}  // namespace

// The search for a free tab comes before the old window is touched, so a failure there leaves that
// window open with its reservation restored.
bool CSearchDlg::OnSearch(ISearchHost& host, std::unique_ptr<CSearchDlg>& window, QWidget* parent,
                          const QDateTime& now) {
    // The open window's own tab counts as free: the new window may take it.
    const int held = host.ReservedSession();
    const bool oldHolds = window != nullptr && window->HoldsSession();
    if (oldHolds) {
        host.ReserveSession(-1);
    }
    if (host.FindFreeSession() < 0) {
        if (oldHolds) {
            host.ReserveSession(held);
        }
        host.ShowNotice(host.UiText(kTextNoticeTitle), QString(), host.UiText(kTextNoTab1),
                        host.UiText(kTextNoTab2), kNoTabNoticeMs);
        return false;
    }
    if (window != nullptr) {
        // Replacing a window ends what it holds, as closing it would,
        // unless Play handed its tab to a playback.
        if (window->HoldsSession()) {
            // The reservation was lifted for the search above. It is put back so that OnClose
            // finds its own tab reserved and releases it in the usual way.
            host.ReserveSession(held);
            window->OnClose();
        }
        window.reset();
    }
    // The tab is looked up again, since closing the old window may have changed which one is free
    // first.
    const int session = host.FindFreeSession();
    if (session < 0) {
        return false;
    }
    // Reserving comes before the window is built, so the tab is already held while Create runs.
    host.ReserveSession(session);
    host.SelectTab(session);
    window = std::make_unique<CSearchDlg>(session, &host);
    window->Create(parent, now);
    if (parent != nullptr) {
        const QRect p = parent->frameGeometry();
        window->move(p.center() - window->rect().center());
    }
    window->show();
    return true;
}

CSearchDlg::CSearchDlg(int session, ISearchHost* mainDlg)
    : m_pMainDlg(mainDlg), m_nSessionIndex(session) {
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
}

CSearchDlg::~CSearchDlg() {
    // The pages are children: Qt deletes them with the window.
}

bool CSearchDlg::Create(QWidget* parent, const QDateTime& now) {
    // Qt::Dialog keeps the window top-level despite its parent. Changing the parent also hides a
    // widget, so the caller has to show it afterwards.
    setParent(parent, Qt::Dialog);
    setModal(false);
    return OnInitDialog(now);
}

bool CSearchDlg::OnInitDialog(const QDateTime& now) {
    const auto text = [this](int n) {
        return m_pMainDlg != nullptr ? m_pMainDlg->UiText(n) : QString();
    };
    setWindowTitle(text(kTextTitle));
    setFixedSize(DuX(515), DuY(409));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("ctl_%1").arg(kFrameId));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(DuRect(7, 41, 500, 360));
    // With the units converted, the frame lies at 12, 66 and measures 875 x 585 pixels; both pages
    // are placed from this rectangle.
    m_rcFrame = frame->geometry();

    m_pPlay = new QPushButton(text(kTextPlay), this);
    m_pPlay->setObjectName(QStringLiteral("ctl_%1").arg(kPlayId));
    m_pPlay->setGeometry(DuRect(457, 7, 50, 26));
    m_pPlay->setDefault(true);
    m_pPlay->setAutoDefault(true);
    connect(m_pPlay, &QPushButton::clicked, this, &CSearchDlg::OnPlay);

    m_pServerRadio = new QRadioButton(QStringLiteral("Server"), this);
    m_pServerRadio->setObjectName(QStringLiteral("ctl_%1").arg(kServerPageId));
    m_pServerRadio->setGeometry(DuRect(7, 7, 50, 26));
    m_pFileRadio = new QRadioButton(QStringLiteral("File"), this);
    m_pFileRadio->setObjectName(QStringLiteral("ctl_%1").arg(kFilePageId));
    m_pFileRadio->setGeometry(DuRect(60, 7, 50, 26));
    auto* group = new QButtonGroup(this);
    group->addButton(m_pServerRadio);
    group->addButton(m_pFileRadio);
    m_pServerRadio->setChecked(true);
    // The clicked signal comes from the user and not from setChecked, so the handlers can set the
    // radio buttons without calling themselves again.
    connect(m_pServerRadio, &QRadioButton::clicked, this, &CSearchDlg::OnServerPage);
    connect(m_pFileRadio, &QRadioButton::clicked, this, &CSearchDlg::OnFilePage);

    m_pRecordDlg = new CRecordSearchDlg(m_pMainDlg);
    m_pRecordDlg->Create(this, now);
    m_pRecordDlg->Model().SetSession(m_nSessionIndex);
    m_pFileDlg = new CFileSearchDlg();
    m_pFileDlg->Create(this);
    // Going through ShowMessage lets a sink set on this window later also receive the file page's
    // messages.
    m_pFileDlg->SetMessageSink([this](const QString& t) { ShowMessage(t); });

    // Each page covers the frame inside its one-pixel border.
    const QRect page = m_rcFrame.adjusted(1, 1, -1, -1);
    m_pRecordDlg->setGeometry(page);
    m_pFileDlg->setGeometry(page);
    m_pFileDlg->hide();
    m_pRecordDlg->show();
    m_nPageChoice = kServerPage;
    return true;
}

// Valid only after Create, which makes the pages; the same holds for the two file slot getters.
CRecordSearchModel& CSearchDlg::Calendar() {
    return m_pRecordDlg->Model();
}

std::uint16_t CSearchDlg::FileSlotMask() const {
    return m_pFileDlg->Slots().Mask();
}

QString CSearchDlg::FileSlotPath(int slot) const {
    return m_pFileDlg->Slots().Path(slot);
}

void CSearchDlg::OnServerPage() {
    if (m_nPageChoice != kServerPage) {
        m_pFileDlg->hide();
        m_pRecordDlg->show();
        m_nPageChoice = kServerPage;
    }
    // Set even when the page is unchanged, so that a call from code leaves the radio button
    // matching the page.
    m_pServerRadio->setChecked(true);
}

void CSearchDlg::OnFilePage() {
    if (m_nPageChoice != kFilePage) {
        m_pRecordDlg->hide();
        m_pFileDlg->show();
        m_nPageChoice = kFilePage;
    }
    m_pFileRadio->setChecked(true);
}

void CSearchDlg::OnPlay() {
    m_nPageChoice = m_pFileRadio->isChecked() ? kFilePage : kServerPage;
    // GetStartTime does more than check: it computes the m_tStart that the playback reads. It is
    // called only for the server page.
    if (m_nPageChoice == kServerPage && !m_pRecordDlg->GetStartTime()) {
        ShowMessage(m_pMainDlg != nullptr ? m_pMainDlg->UiText(kTextNoTime) : QString());
        return;
    }
    if (m_nPageChoice == kFilePage && !m_pFileDlg->HasChecked()) {
        ShowMessage(m_pMainDlg != nullptr ? m_pMainDlg->UiText(kTextNoFile) : QString());
        return;
    }
    if (m_pMainDlg == nullptr) {
        return;
    }
    // The playback takes the tab over: from here on its state keeps live
    // connects away, and replacing this window must not empty it.
    m_bHoldsSession = false;
    if (m_pMainDlg->ReservedSession() == m_nSessionIndex) {
        m_pMainDlg->ReserveSession(-1);
    }
    m_pMainDlg->StartPlayback();
    // The window is hidden rather than deleted, so its choice can still be read.
    hide();
}

void CSearchDlg::OnClose() {
    if (m_bHoldsSession) {
        // Cleared before the calls below, so a second or nested OnClose goes straight to hiding.
        m_bHoldsSession = false;
        m_pRecordDlg->StopDeviceSearch();
        if (m_pMainDlg != nullptr) {
            m_pMainDlg->CloseSearch();
            if (m_pMainDlg->ReservedSession() == m_nSessionIndex) {
                m_pMainDlg->ReserveSession(-1);
            }
        }
    }
    hide();
}

// Accepting the event does not delete the window; the owner's unique_ptr does that.
void CSearchDlg::closeEvent(QCloseEvent* e) {
    OnClose();
    e->accept();
}

void CSearchDlg::ShowMessage(const QString& text) {
    if (m_messageSink) {
        m_messageSink(text);
        return;
    }
    // This box is modal and blocks until it is dismissed, whereas a sink returns at once to the
    // caller's flow.
    QMessageBox::information(this, windowTitle(), text);
}
