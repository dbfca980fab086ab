// The file playback part of a live tile: a .kvx file read into the tile's
// frame queue by CKVXFilePlayer and shown by the tile's own pipeline. The
// tile makes one when it is first given a file and deletes it when it is
// closed; the tile's playback calls come here, and this keeps the tile's
// public state (file mode, step mode, video, channel, caption) in line
// with the player's.
//
// Threads: everything runs under the tile's playback lock, on the GUI
// thread, or on the pump's thread for ReadFrame.
#pragma once

#include "livewnd/record/CKVXFilePlayer.h"

#include <QString>

class CKVXLiveWnd;

class CTilePlayback final : private IFilePlaybackHost {
public:
    CTilePlayback(CKVXLiveWnd& tile, int speed);
    ~CTilePlayback() override;
    CTilePlayback(const CTilePlayback&) = delete;
    CTilePlayback& operator=(const CTilePlayback&) = delete;

    // Opens a file in the tile, paused; channel -1 takes the file's channel.
    // False leaves the tile paused with its no-video text.
    bool PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                  bool continuous);
    bool ReadFrame();
    void PlayReady();
    void SetPlay(bool forward);
    void SetSpeed(int speed) { m_player.SetSpeed(speed); }
    void SetFrameMove(bool forward);
    bool PlayContinueFile(const QString& path);
    // Closes the file and leaves file mode.
    void Close();

    int GetPlayCurrentFrameNum() const { return m_player.GetPlayCurrentFrameNum(); }
    const CKVXFilePlayer& Player() const { return m_player; }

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
