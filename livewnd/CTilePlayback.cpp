/*
 * Plays a recorded file through a live tile by letting the player fill the tile's own frame queue,
 * which the tile's pipeline then shows. Tile commands arrive through handlers set in the
 * constructor, and the player calls back through the host methods for pause, resolution, pacing
 * and steps. The tile holds its own copies of the player's mode flags, so a command that changes
 * the player must copy them over afterwards.
 */
#include "livewnd/CTilePlayback.h"

#include "livewnd/CKVXLiveWnd.h"

CTilePlayback::CTilePlayback(CKVXLiveWnd& tile)
    : m_tile(tile), m_player(tile.Pipeline().Queue(), *this) {
    tile.SetPlaybackHandlers([this](bool forward) { SetPlay(forward); },
                             [this](bool forward) { SetFrameMove(forward); },
                             [this](int speed) { m_player.SetSpeed(speed); }, [this] { Close(); });
}

CTilePlayback::~CTilePlayback() {
    // The handlers capture this object, so they are cleared first; a tile command arriving later
    // would call into a destroyed player.
    m_tile.SetPlaybackHandlers(nullptr, nullptr);
    Close();
}

void CTilePlayback::SyncState() {
    m_tile.m_bFilePlay = m_player.IsFilePlay() ? 1 : 0;
    m_tile.m_bStepMode = m_player.IsStepMode() ? 1 : 0;
    m_tile.m_bHasVideo = m_player.HasVideo() ? 1 : 0;
    m_tile.m_bIFrameOnly = m_player.IFrameOnly() ? 1 : 0;
    m_tile.Pipeline().SetForward(m_player.IsForward());
}

bool CTilePlayback::PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                             bool continuous) {
    m_tile.m_bDoubleSize = 0;
    m_tile.m_bLive = 0;
    m_tile.m_bRecordOn = 0;
    m_tile.m_bLineOff = 0;
    m_tile.m_nFrameRate = -1;
    m_tile.m_nBitrate = -1;
    m_tile.m_nSessionIndex = sessionIndex;
    m_tile.m_nPlaceIndex = placeIndex;
    {
        // Frames still queued from before would otherwise be shown as part of the new file.
        std::lock_guard<std::recursive_mutex> lock(m_tile.Pipeline().Queue().Lock());
        m_tile.Pipeline().Queue().RemoveAll();
    }
    const bool ok = m_player.PlayFile(sessionIndex, placeIndex, channel, path, continuous);
    m_tile.m_nChannel = m_player.Channel();
    // A failed open keeps the old caption, while the channel is taken from the player either way.
    if (ok) {
        m_tile.Pipeline().SetCaption(m_player.Caption());
    }
    m_tile.m_bStepMode = 0;
    SyncState();
    m_tile.update();
    return ok;
}

void CTilePlayback::PlayReady() {
    m_tile.m_bStepMode = 1;
    m_player.PlayReady();
    SyncState();
}

void CTilePlayback::SetPlay(bool forward) {
    m_player.SetPlay(forward);
    SyncState();
}

void CTilePlayback::SetSpeed(int speed) {
    // The tile passes the speed on to the player through its handler.
    m_tile.SetSpeed(speed);
}

void CTilePlayback::SetFrameMove(bool forward) {
    m_tile.m_bStepMode = 1;
    m_player.SetFrameMove(forward);
    SyncState();
}

void CTilePlayback::Close() {
    m_player.Close();
    // Set directly, not through SyncState, so the tile leaves file mode whatever the player
    // reports.
    m_tile.m_bFilePlay = 0;
    m_tile.m_bStepMode = 0;
}

void CTilePlayback::ReadFrame() {
    // No file, or a stepping tile: the steps do their own reads.
    if (!m_player.IsFilePlay() || m_player.IsStepMode()) {
        return;
    }
    m_player.ReadFrame();
    m_tile.m_bHasVideo = m_player.HasVideo() ? 1 : 0;
    m_tile.m_bFilePlay = m_player.IsFilePlay() ? 1 : 0;
}

bool CTilePlayback::IsPaused() const {
    return m_tile.m_bPause != 0;
}

void CTilePlayback::SetPause(bool pause) {
    m_tile.SetPause(pause);
}

int CTilePlayback::Resolution() const {
    return m_tile.m_nResolution;
}

void CTilePlayback::ChangeResolution(int code) {
    m_tile.ChangeResolution(code);
}

void CTilePlayback::ClearPacing() {
    m_tile.Pipeline().ClearPacing();
}

void CTilePlayback::ClearDecodable() {
    m_tile.Pipeline().ClearDecodable();
}

bool CTilePlayback::ShowStep() {
    // The step's file reads and the pipeline's check both see step mode.
    m_tile.m_bStepMode = 1;
    m_tile.m_bHasVideo = m_player.HasVideo() ? 1 : 0;
    m_tile.m_bFilePlay = 1;
    // A step shows its frame at once, whatever its stamp says.
    m_tile.Pipeline().ClearPacing();
    // The result comes from the picture count: 41 before and 42 after means the step's frame was
    // shown, an unchanged 41 means it was not.
    const int before = m_tile.Pipeline().PicturesShown();
    m_tile.Pipeline().ReceiveFrameCheck(true);
    return m_tile.Pipeline().PicturesShown() != before;
}
