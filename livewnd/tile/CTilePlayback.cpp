#include "livewnd/tile/CTilePlayback.h"

#include "livewnd/tile/CKVXLiveWnd.h"

#include <mutex>

CTilePlayback::CTilePlayback(CKVXLiveWnd& tile, int speed)
    : m_tile(tile), m_player(tile.Pipeline().Queue(), *this) {
    m_player.SetSpeed(speed);
}

CTilePlayback::~CTilePlayback() {
    Close();
}

void CTilePlayback::SyncState() {
    m_tile.m_bFilePlay = m_player.IsFilePlay() ? 1 : 0;
    m_tile.m_bStepMode = m_player.IsStepMode() ? 1 : 0;
    m_tile.m_bHasVideo = m_player.HasVideo() ? 1 : 0;
    m_tile.Pipeline().SetForward(m_player.IsForward());
}

bool CTilePlayback::PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                             bool continuous) {
    m_tile.m_bDoubleSize = 0;
    m_tile.m_bLive = 0;
    m_tile.m_bRecordOn = 0;
    m_tile.m_bLineOff = 0;
    m_tile.m_bIFrameOnly = 0;
    m_tile.m_nFrameRate = -1;
    m_tile.m_nBitrate = -1;
    m_tile.m_nSessionIndex = sessionIndex;
    m_tile.m_nPlaceIndex = placeIndex;
    {
        // Frames of an earlier file or stream must not play in this one.
        std::lock_guard<std::recursive_mutex> lock(m_tile.Pipeline().Queue().Lock());
        m_tile.Pipeline().Queue().RemoveAll();
    }
    const bool ok = m_player.PlayFile(sessionIndex, placeIndex, channel, path, continuous);
    m_tile.m_nChannel = m_player.Channel();
    if (ok) {
        m_tile.Pipeline().SetCaption(m_player.Caption());
    }
    SyncState();
    return ok;
}

bool CTilePlayback::ReadFrame() {
    const bool queued = m_player.ReadFrame();
    // The end of the file may have moved into the next file of the series.
    m_tile.m_bHasVideo = m_player.HasVideo() ? 1 : 0;
    m_tile.m_bFilePlay = m_player.IsFilePlay() ? 1 : 0;
    return queued;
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

void CTilePlayback::SetFrameMove(bool forward) {
    m_tile.m_bStepMode = 1;
    m_player.SetFrameMove(forward);
    SyncState();
}

bool CTilePlayback::PlayContinueFile(const QString& path) {
    const bool ok = m_player.PlayContinueFile(path);
    SyncState();
    return ok;
}

void CTilePlayback::Close() {
    m_player.Close();
    m_tile.m_bFilePlay = 0;
    m_tile.m_bStepMode = 0;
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
    const int before = m_tile.Pipeline().PicturesShown();
    // The pipeline itself: the tile's own ReceiveFrameCheck is the pump's,
    // which leaves a stepping tile alone.
    m_tile.Pipeline().ReceiveFrameCheck(true);
    return m_tile.Pipeline().PicturesShown() != before;
}
