/*
 * Puts a tile widget behind the session window interface by handing each call to it. The tile is
 * known twice: the plain pointer serves the ordinary calls, which need a living tile, while the
 * guarded pointer notices when a parent widget has deleted it. The session's pump calls the frame
 * methods and the pause and step queries from its own thread; the other calls belong to the GUI
 * thread.
 */
#include "viewer/session/CSessionLiveWindow.h"

#include "livewnd/tile/CKVXLiveWnd.h"

CSessionLiveWindow::CSessionLiveWindow(const QString& programFolder, QWidget* parent,
                                       const QString& settingsFile)
    : m_pTile(new CKVXLiveWnd(programFolder, parent, settingsFile)), m_guard(m_pTile) {
    // The tile stays hidden until Show(true), so it does not appear before it has a place.
    m_pTile->hide();
}

// The guard turns null when the parent has already deleted the tile, and deleting null does
// nothing, so the tile is not destroyed twice.
CSessionLiveWindow::~CSessionLiveWindow() {
    delete m_guard.data();
}

void CSessionLiveWindow::CHPlaceIndex(int placeIndex) {
    m_pTile->CHPlaceIndex(placeIndex);
}

void CSessionLiveWindow::CHInfo(int sessionIndex, int placeIndex, int serverIndex,
                                const QString& serverName, int basePort, int channel,
                                const QString& cameraName, bool virtualChannel,
                                const QString& realServerName, int realServerIndex,
                                std::uint16_t model) {
    m_pTile->CHInfo(sessionIndex, placeIndex, serverIndex, serverName, basePort, channel,
                    cameraName, virtualChannel, realServerName, realServerIndex, model);
}

bool CSessionLiveWindow::InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight) {
    return m_pTile->InitView(x, y, cx, cy, imageWidth, imageHeight);
}

void CSessionLiveWindow::SetShowRect(int x, int y, int cx, int cy, std::uint8_t noZoom) {
    m_pTile->SetShowRect(x, y, cx, cy, noZoom);
}

bool CSessionLiveWindow::CHConnect(const QString& address, int socketType, bool connected,
                                   bool live, std::uint8_t connectionByte) {
    return m_pTile->CHConnect(address, socketType, connected, live, connectionByte);
}

// A tile playing a file counts as connected too, even with its pipeline closed, so
// ConnectVirtualChannels leaves it alone.
bool CSessionLiveWindow::IsConnected() const {
    return m_pTile->Pipeline().IsOpen() || m_pTile->m_bFilePlay.load() != 0;
}

void CSessionLiveWindow::SetPause(bool pause) {
    m_pTile->SetPause(pause);
}

// The pump asks this on every playback tick, so it reads the tile's flag directly and takes no
// lock.
bool CSessionLiveWindow::IsPaused() const {
    return m_pTile->m_bPause.load() != 0;
}

bool CSessionLiveWindow::IsStepMode() const {
    return m_pTile->m_bStepMode.load() != 0;
}

void CSessionLiveWindow::SetCHCmd(std::uint8_t code, bool flag, int value) {
    m_pTile->SetCHCmd(code, flag, value);
}

void CSessionLiveWindow::SetEventDisplay(bool on) {
    m_pTile->SetEventDisplay(on);
}

void CSessionLiveWindow::Show(bool show) {
    m_pTile->setVisible(show);
}

// Qt also reports false while a parent widget is hidden, so this can differ from the last Show
// call.
bool CSessionLiveWindow::IsShown() const {
    return m_pTile->isVisible();
}

void CSessionLiveWindow::ReadFrame() {
    // The tile's pump side: it only tries the playback lock, so a tick never
    // waits for a file change on the GUI thread.
    static_cast<livewnd::ILivePumpTarget*>(m_pTile)->ReadFrame();
}

void CSessionLiveWindow::ReceiveFrameCheck(bool show) {
    m_pTile->ReceiveFrameCheck(show);
}

// The tile's address is the id, not the adapter's. Use it for comparison only, since the number
// can outlast the tile.
platform::WPARAM CSessionLiveWindow::NoticeId() const {
    return reinterpret_cast<platform::WPARAM>(m_pTile);
}

// Returns null once the tile has been deleted, so callers must test it.
CKVXLiveWnd* CSessionLiveWindow::LiveWnd() {
    return m_guard.data();
}

bool CSessionLiveWindow::PlayFile(int sessionIndex, int placeIndex, int channel,
                                  const QString& path, bool continuous) {
    return m_pTile->PlayFile(sessionIndex, placeIndex, channel, path, continuous);
}

void CSessionLiveWindow::PlayReady() {
    m_pTile->PlayReady();
}

void CSessionLiveWindow::SetSearchTime(int serverIndex, int channel, const QString& date,
                                       const QString& slotTime) {
    m_pTile->SetSearchTime(serverIndex, channel, date, slotTime);
}

void CSessionLiveWindow::SetSearchTimeChange(int steps) {
    m_pTile->SetSearchTimeChange(steps);
}

void CSessionLiveWindow::SelectChannel() {
    m_pTile->SelectChannel();
}

// Asks the tile each time instead of keeping the number given to CHInfo, so a change made inside
// the tile is seen.
int CSessionLiveWindow::Channel() const {
    return m_pTile->m_nChannel.load();
}
