/*
 * Takes the place of the program around the search window, so the window can be run without real
 * playback or a connection to a DVR. Open has to succeed first, as it provides the database, the
 * texts and the device lists that the window asks for. OnSearch then brings up the window, and
 * what is requested of this host or of its server calls is mostly turned into a line of text for
 * the output callback. StartPlayback reads the choices from the window and marks the session as
 * playing, and FindFreeSession goes by those marks.
 */
#include "tools/searchhost/CSearchHostStandIn.h"

#include "common/db/CDaoDatabase.h"
#include "common/db/CDaoException.h"
#include "common/db/CUiStringTable.h"
#include "outside/Servoc/CInfoServer.h"
#include "viewer/lists/CDeviceLists.h"
#include "viewer/search/CRecordSearchModel.h"
#include "viewer/search/CSearchDlg.h"
#include "viewer/session/IServerCalls.h"

#include <QFileInfo>

// The Servoc calls the calendar makes to end a DVR search, written down.
class CSearchHostStandIn::Calls : public IServerCalls {
public:
    explicit Calls(Output out) : m_out(std::move(out)) {}
    // Reports success without connecting anything, so a caller carries on as if the server had
    // answered. The empty overrides below leave no line in the output.
    bool ServerConnect(CInfoServer& s, QObject*, int type, int slot) override {
        Say(QStringLiteral("connect %1 %2 %3").arg(s.m_nIndex).arg(type).arg(slot));
        return true;
    }
    void SendLogin(CInfoServer&) override {}
    void ReceivePacketControl(CInfoServer&) override {}
    void SendLiveCheck(CInfoServer&) override {}
    void ServerCHClose(CInfoServer& s) override {
        Say(QStringLiteral("chclose %1").arg(s.m_nIndex));
    }
    void ServerClose(CInfoServer& s) override { Say(QStringLiteral("close %1").arg(s.m_nIndex)); }
    bool Reconnect(CInfoServer&) override { return false; }
    void SetSearchTime(CInfoServer& s, std::int64_t) override {
        Say(QStringLiteral("search-time %1").arg(s.m_nIndex));
    }
    void SetSearchPause(CInfoServer&, std::uint16_t) override {}
    void SetSearchDirectSpeed(CInfoServer&, std::uint16_t) override {}
    void SetSearchStop(CInfoServer& s) override { Say(QStringLiteral("stop %1").arg(s.m_nIndex)); }
    void SetRelayCmd(CInfoServer&, std::uint16_t) override {}

private:
    // The prefix sets these lines apart from the host's own: a connect to server 3 with type 1 and
    // slot 0 reads "servoc connect 3 1 0".
    void Say(const QString& what) { m_out(QStringLiteral("servoc ") + what); }
    Output m_out;
};

// Calls is given a copy of the member m_out, because the parameter has already been moved from.
// This needs m_out to be declared before m_pCalls, since members are initialised in the order of
// their declaration.
CSearchHostStandIn::CSearchHostStandIn(Output out)
    : m_out(std::move(out)), m_pCalls(std::make_unique<Calls>(m_out)) {}

// The window is ended here by hand, while the calls, the lists and the database all still exist,
// whatever order the members are declared in.
CSearchHostStandIn::~CSearchHostStandIn() {
    // The window's calendar may still close a DVR search through the calls.
    m_pWindow.reset();
}

// Returns false when there is no usable database, with the reason sent to the output. Missing
// texts are reported too but do not stop the opening.
bool CSearchHostStandIn::Open(const QString& dbPath) {
    if (!QFileInfo(dbPath).isFile()) {
        m_out(QStringLiteral("no database at ") + dbPath);
        return false;
    }
    m_pDatabase = std::make_unique<CDaoDatabase>();
    try {
        m_pDatabase->Open(dbPath, /*bCreateIfMissing=*/false);
    } catch (const CDaoException& e) {
        m_out(QStringLiteral("database: ") + e.m_strDescription);
        // Dropped again so that Database() gives null after a failure, not an object that was
        // never opened.
        m_pDatabase.reset();
        return false;
    }
    m_pTexts = std::make_unique<CUiStringTable>();
    try {
        m_pTexts->Load(m_pDatabase.get(), CUiStringTable::kViewer);
    } catch (const CDaoException& e) {
        m_out(QStringLiteral("texts: ") + e.m_strDescription);
    }
    // The lists work on the database through a bare pointer, so they must not be used after
    // m_pDatabase is gone.
    m_pLists = std::make_unique<CDeviceLists>(m_pDatabase.get());
    m_pLists->LoadAll();
    return true;
}

// The owning pointer m_pWindow is handed over by reference, and nothing else here fills it. The
// other methods therefore check it for null before they use the window.
bool CSearchHostStandIn::OnSearch(QWidget* parent, const QDateTime& now) {
    return CSearchDlg::OnSearch(*this, m_pWindow, parent, now);
}

bool CSearchHostStandIn::OpenSearchServer(int session) {
    // Both a missing window and a calendar with no server chosen are written as server=-1.
    const CInfoServer* server = m_pWindow != nullptr ? m_pWindow->Calendar().m_pServer : nullptr;
    m_out(QStringLiteral("open-search session=%1 server=%2")
              .arg(session)
              .arg(server != nullptr ? server->m_nIndex : -1));
    return true;
}

void CSearchHostStandIn::StartPlayback() {
    if (m_pWindow == nullptr) {
        return;
    }
    CSearchDlg& w = *m_pWindow;
    const int s = w.SessionIndex();
    // Only five sessions have a mark, so an index outside 0 to 4 is still reported below but marks
    // nothing.
    if (s >= 0 && s < 5) {
        m_bPlaying[s] = true;
    }
    if (w.PageChoice() == ISearchWindow::kFilePage) {
        // The mask is written as four hex digits, bit 0 standing for the first slot. With slots 1
        // and 3 filled it reads 0x0005, and the loop adds the lines "place 1" and "place 3" with
        // their paths.
        m_out(QStringLiteral("play session=%1 page=file mask=0x%2")
                  .arg(s)
                  .arg(w.FileSlotMask(), 4, 16, QLatin1Char('0')));
        for (int i = 0; i < 16; ++i) {
            if ((w.FileSlotMask() & (1u << i)) != 0) {
                m_out(QStringLiteral("place %1 %2").arg(i + 1).arg(w.FileSlotPath(i)));
            }
        }
    } else {
        const CRecordSearchModel& c = w.Calendar();
        m_out(QStringLiteral("play session=%1 page=server server=%2 kind=%3 date=%4 slot=%5 "
                             "mask=0x%6 start=%7")
                  .arg(s)
                  .arg(c.m_pServer != nullptr ? c.m_pServer->m_nIndex : -1)
                  .arg(c.m_nRecordType)
                  .arg(c.m_strSelDate, c.m_strSelTime)
                  .arg(c.m_wChannelMask, 4, 16, QLatin1Char('0'))
                  .arg(c.m_tStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    }
    // Hidden, not destroyed, so the window and its choices are still there for a later call such
    // as CloseSearch.
    w.HideWindow();
}

void CSearchHostStandIn::CloseSearch() {
    m_out(QStringLiteral("close-search session=%1")
              .arg(m_pWindow != nullptr ? m_pWindow->SessionIndex() : -1));
}

// Gives the lowest session that is neither playing nor reserved, or -1 when there is none. With 0
// and 1 playing and 2 reserved the answer is 3.
int CSearchHostStandIn::FindFreeSession() const {
    for (int s = 0; s < 5; ++s) {
        if (!m_bPlaying[s] && s != m_nReserved) {
            return s;
        }
    }
    return -1;
}

void CSearchHostStandIn::SelectTab(int tab) {
    m_out(QStringLiteral("tab %1").arg(tab));
}

// The notice becomes one line with its parts divided by bars. The time ms is only printed, nothing
// waits for it.
void CSearchHostStandIn::ShowNotice(const QString& title, const QString& line1,
                                    const QString& line2, const QString& line3, int ms) {
    m_out(QStringLiteral("notice %1|%2|%3|%4|%5").arg(title, line1, line2, line3).arg(ms));
}

// Null until Open has succeeded, as is Database() below.
CDeviceLists* CSearchHostStandIn::Lists() {
    return m_pLists.get();
}

CDaoDatabase* CSearchHostStandIn::Database() {
    return m_pDatabase.get();
}

IServerCalls* CSearchHostStandIn::ServerCalls() {
    return m_pCalls.get();
}

// Before Open has made the table, every number gives an empty text.
QString CSearchHostStandIn::UiText(int n) const {
    return m_pTexts != nullptr ? m_pTexts->GetAt(n) : QString();
}
