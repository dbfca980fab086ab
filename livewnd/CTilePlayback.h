// File playback in a live tile: a .kvx file read into the tile's frame queue
// by CKVXFilePlayer and shown by the tile's own pipeline. The host keeps one
// beside a tile that plays files and adds it to the tile's frame pump next
// to the pipeline (the pump's reading phase calls ReadFrame, its showing
// phase the pipeline); it removes it from the pump before deleting it.
// Direction changes and single steps of the tile's commands (codes 20 and
// 21) come here; speed changes go through SetSpeed, which also sets the
// tile's pacing.
#pragma once

#include "livewnd/CKVXFilePlayer.h"
#include "livewnd/CLivePump.h"
#include "livewnd/LivmorExport.h"

#include <QString>

class CKVXLiveWnd;

class LIVMOR_API CTilePlayback final : public livewnd::ILivePumpTarget, private IFilePlaybackHost {
public:
    explicit CTilePlayback(CKVXLiveWnd& tile);
    ~CTilePlayback() override;
    CTilePlayback(const CTilePlayback&) = delete;
    CTilePlayback& operator=(const CTilePlayback&) = delete;

    // Opens a file in the tile, paused; channel -1 takes the file's channel.
    // False leaves the tile paused with its no-video text.
    bool PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                  bool continuous);
    void PlayReady();
    void SetPlay(bool forward);
    void SetSpeed(int speed);
    void SetFrameMove(bool forward);
    // Closes the file and leaves file mode.
    void Close();

    CKVXFilePlayer& Player() { return m_player; }
    int GetPlayCurrentFrameNum() const { return m_player.GetPlayCurrentFrameNum(); }

    // The pump's reading phase.
    void ReadFrame() override;
    // The pipeline shows what was read; nothing to do here.
    void ReceiveFrameCheck(bool) override {}

private:
    bool IsPaused() const override;
    void SetPause(bool pause) override;
    int Resolution() const override;
    void ChangeResolution(int code) override;
    void ClearPacing() override;
    void ClearDecodable() override;
    bool ShowStep() override;
    void SyncState();

    CKVXLiveWnd& m_tile;
    CKVXFilePlayer m_player;
};
