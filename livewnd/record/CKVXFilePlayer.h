// File playback of a tile: moves through a .kvx file's index and puts its
// frames on the tile's frame queue, forwards or backwards, at a speed, with
// single steps, continuing into the next file of a numbered series. The
// tile's frame pipeline paces and shows what is queued; the tile's own
// parts (pause flag, pacing stamps, picture size, one show step) come in
// through IFilePlaybackHost.
//
// Threads: PlayFile, PlayReady, SetPlay, SetFrameMove and PlayContinueFile
// run on the user-interface thread, ReadFrame on the frame pump's thread.
// Every file read happens under the queue's lock.
#pragma once

#include "livewnd/record/CRecFileReader.h"
#include "livewnd/stream/CFrameQueue.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

class IFilePlaybackHost {
public:
    virtual ~IFilePlaybackHost() = default;
    virtual bool IsPaused() const = 0;
    // The tile's SetPause: pausing also clears the pacing stamps.
    virtual void SetPause(bool pause) = 0;
    // Called with the queue lock held.
    virtual int Resolution() const = 0;
    virtual void ChangeResolution(int code) = 0;
    // Pacing stamps and their wall-clock times.
    virtual void ClearPacing() = 0;
    virtual void ClearDecodable() = 0;
    // One ReceiveFrameCheck step; true when it decoded a picture.
    virtual bool ShowStep() = 0;
};

class CKVXFilePlayer {
public:
    static constexpr int kMaxQueued = 4;
    static constexpr int kStepTries = 50;

    CKVXFilePlayer(CFrameQueue& queue, IFilePlaybackHost& host);
    ~CKVXFilePlayer();
    CKVXFilePlayer(const CKVXFilePlayer&) = delete;
    CKVXFilePlayer& operator=(const CKVXFilePlayer&) = delete;

    // Opens a file; channel -1 takes the channel from the file. The tile is
    // left paused; false (and no video) when the file is not a recording.
    bool PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                  bool continuous);
    // One read step; true when it queued a frame or handled the end.
    bool ReadFrame();
    void PlayReady();
    void SetPlay(bool forward);
    void SetSpeed(int speed) { m_speed = speed; }
    void SetFrameMove(bool forward);
    bool PlayContinueFile(const QString& path);
    // Closes the file and leaves file mode (the tile's CHClose).
    void Close();

    int GetPlayCurrentFrameNum() const { return m_current.load(); }
    int EntryCount() const { return m_count.load(); }
    bool HasVideo() const { return m_hasVideo.load(); }
    bool IsFilePlay() const { return m_filePlay.load(); }
    bool IsStepMode() const { return m_stepMode.load(); }
    bool IsForward() const { return m_forward.load(); }
    bool IsAtEnd() const { return m_atEnd.load(); }
    int Speed() const { return m_speed.load(); }

    // Valid after PlayFile; read on the user-interface thread.
    const QString& Caption() const { return m_caption; }
    int Channel() const { return m_channel; }
    int SessionIndex() const { return m_sessionIndex; }
    int PlaceIndex() const { return m_placeIndex; }
    const QString& PlayPath() const { return m_path; }
    const std::array<std::uint8_t, 75>& RecordTime() const { return m_byRecordTime; }

    // The next file of a "<name>_<n>.kvx" series; empty when the path has
    // no number.
    static QString NextSeriesPath(const QString& path);

private:
    void HandleEndLocked();
    bool OpenLocked(const QString& path);

    CFrameQueue& m_queue;
    IFilePlaybackHost& m_host;
    CRecFileReader m_reader;
    QString m_path;
    QString m_caption;
    int m_channel = 0;
    int m_sessionIndex = 0;
    int m_placeIndex = 0;
    std::array<std::uint8_t, 75> m_byRecordTime{};

    std::atomic<int> m_current{-1};
    std::atomic<int> m_count{0};
    std::atomic<int> m_speed{1};
    std::atomic<bool> m_forward{true};
    std::atomic<bool> m_atEnd{false};
    std::atomic<bool> m_continuous{false};
    std::atomic<bool> m_stepMode{false};
    std::atomic<bool> m_hasVideo{false};
    std::atomic<bool> m_filePlay{false};
};
