// The engine behind the player's video window: plays one recording (.kvx
// with its index, or .kve walked record by record) forwards or backwards at
// 1x to 8x, steps single frames, and hands the window its pictures, its
// audio blocks and where it is in the file.
//
// Two worker threads do the work, woken by turns by the window's 4 ms timer
// (OnPlayTimer): the reader moves through the file and keeps up to four
// frames queued; the display thread takes the head frame when its time has
// come (by the frames' PES stamps against a millisecond clock, divided by
// the speed), decodes and draws it. Tests make the engine with
// Threads::Manual: each wake then runs at once on the caller's thread, and
// the clock is theirs.
//
// What the file holds is never trusted: every index entry and record is
// checked before it is read and a bad one is skipped; backward and above 2x
// only key video frames are read, so audio never blocks the queue's head;
// only audio frames with a whole code area become audio blocks; the end of
// a file is posted once per open. Every fault (a file that does not open,
// is cut off, has damaged entries, an undecodable frame, video of a codec it
// does not decode such as JPEG, no video) goes to the fault sink as one line
// naming the file.
//
// Locks: the queue lock (reader and file state) before the decode lock
// (decoder, picture and presenter). Flags shared across threads are atomics.
//
// Where the rest lives: the file and its index walk in CPlayFile, the
// display's pacing in CPlayPacer, the two threads and their wakes in
// CPlayThreads.
#pragma once

#include "livewnd/picture/CVideoDecoder.h"
#include "livewnd/stream/CFrameQueue.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "player/engine/CAutoEvent.h"
#include "player/engine/CPlayFile.h"
#include "player/engine/CPlayPacer.h"
#include "player/engine/CPlayThreads.h"
#include "player/engine/IPlayPresenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class CPlayEngine {
public:
    using Threads = CPlayThreads::Mode;

    static constexpr int kMaxQueued = 4;
    static constexpr std::uint32_t kPaceWindowMs = CPlayPacer::kWindowMs;
    static constexpr std::uint32_t kPaceSlackMs = CPlayPacer::kSlackMs;
    static constexpr int kStepTries = 50;
    static constexpr int kAudioCodeBytes = 2048;
    // How long an open waits for the display thread to show (or refuse) the
    // first picture; one decode takes a few milliseconds.
    static constexpr int kFirstPictureWaitMs = 250;
    static constexpr int kCodecJpeg = 2;

    struct Counters {
        std::atomic<int> read{0};      // frames read from the file
        std::atomic<int> skipped{0};   // entries or records refused before reading
        std::atomic<int> queued{0};    // frames put on the queue
        std::atomic<int> dropped{0};   // frames taken off the queue unshown
        std::atomic<int> shown{0};     // pictures decoded and drawn
        std::atomic<int> audio{0};     // audio blocks posted
        std::atomic<int> fileEnds{0};  // end notices posted
        std::atomic<int> undecodable{0};
        void Reset();
    };

    using FaultSink = std::function<void(const QString& line)>;

    CPlayEngine(QObject* notify, platform::WPARAM sender, IPlayPresenter* presenter,
                const platform::Clock& clock, Threads threads = Threads::Real);
    virtual ~CPlayEngine();
    CPlayEngine(const CPlayEngine&) = delete;
    CPlayEngine& operator=(const CPlayEngine&) = delete;

    // Any thread may report; the sink must post to its own thread.
    void SetFaultSink(FaultSink sink);

    // Picture size of a new view; resolution code 2.
    void InitView(int pictureWidth, int pictureHeight);

    // Opens a file and shows its first picture, paused: reads up to the
    // first key video frame and lets the display show it (or say why it
    // cannot), waiting at most kFirstPictureWaitMs. Returns the resolution
    // code, or -1 when the file does not open or is not a recording. A .kve
    // file always plays forward.
    int OpenFile(const QString& path, bool forward, bool kvxe);
    void SetPlay(bool forward);
    // Pauses, then shows exactly one new picture in the direction (or gives
    // up after kStepTries wakes). True when a picture was shown.
    bool StepFrame(bool forward);
    // Ends both threads (joined) and forgets the file.
    void StopPlay();
    void SetPause(bool pause) { m_bPaused = pause; }
    bool IsPaused() const { return m_bPaused.load(); }
    void SetSpeed(int speed);
    int Speed() const { return m_nSpeed.load(); }
    void ChangeResolution(int code);

    // The 4 ms tick: the reader and the display are woken by turns.
    void OnPlayTimer();

    // Draws the last picture again (after an invert).
    void Redraw();

    // Copies the shown picture (YUY2, packed) and its size; false when none.
    bool CopyPicture(std::vector<std::uint8_t>* yuy2, int* width, int* height) const;

    bool IsRunning() const { return m_threads.IsRunning(); }
    bool IsForward() const { return m_bForward.load(); }
    bool IsKvxe() const { return m_bKvxe.load(); }
    bool IsAtEnd() const { return m_bAtEnd.load(); }
    bool HasFile() const { return m_bFileOpen.load(); }
    int Resolution() const { return m_nResolution.load(); }
    int PictureWidth() const { return m_nPictureWidth.load(); }
    int PictureHeight() const { return m_nPictureHeight.load(); }
    int CurrentEntry() const { return m_nCurrent.load(); }
    int EntryCount() const { return m_nCount.load(); }
    std::uint32_t FirstSequence() const { return m_nFirstSeq.load(); }
    std::uint32_t LastSequence() const { return m_nLastSeq.load(); }
    std::uint32_t CurrentSequence() const { return m_nCurSeq.load(); }
    std::uint32_t ShownTime() const { return m_nShownTime.load(); }
    // The time of the open file's first frame (.kve) or first video frame
    // (.kvx); 0 when there is none.
    std::uint32_t FirstTime() const { return m_nFirstTime.load(); }
    int Channel() const { return m_nChannel.load(); }
    std::uintptr_t OpenGeneration() const { return m_nGeneration.load(); }
    QString Caption() const;
    QString Path() const;
    const Counters& Stats() const { return m_stats; }
    Counters& Stats() { return m_stats; }

    // The sequence numbers of the pictures shown since the file opened, in
    // order (tests read which frames went through).
    std::vector<std::uint32_t> ShownSequences() const;

    // The first PES time stamp of a payload (the DTS where a header has
    // both), in 45 kHz units; 0 when there is none. Never reads past length.
    static std::uint32_t GetDTSInfo(const std::uint8_t* payload, std::size_t length);

private:
    enum class Take { None, Queued, End };

    void ReaderStep();
    void DisplayStep();
    Take ReadNextLocked();
    void QueueFrameLocked(const std::vector<std::uint8_t>& frame);
    // *first: the frame is the first picture of an open.
    int PopFrame(bool* first);
    void ShowFrame(int length);
    void PostEndLocked();
    void EmptyQueue();
    void ChangeDirectionLocked(bool forward);
    void Fault(const QString& what);
    void SetUpDecodeLocked();

    QPointer<QObject> m_pNotify;
    platform::WPARAM m_sender;
    IPlayPresenter* m_pPresenter;
    const platform::Clock& m_clock;

    mutable std::recursive_mutex m_decodeLock;
    CFrameQueue m_queue;              // its lock is the queue lock
    std::deque<int> m_queuedEntries;  // the entry of each queued frame
    int m_nShownEntry = -1;
    bool m_bSkipSaid = false;
    CPlayFile m_file;
    CPlayPacer m_pacer;  // used by the display thread (and reset with the queue lock held)
    std::vector<std::uint8_t> m_readBuf;
    std::vector<std::uint8_t> m_displayBuf;
    std::vector<std::uint8_t> m_picture;
    livewnd::CVideoDecoder m_decoder;
    CAutoEvent m_firstShown;

    mutable std::mutex m_textLock;
    QString m_strPath;
    QString m_strCaption;
    FaultSink m_faultSink;
    std::vector<std::uint32_t> m_shownSeq;

    std::atomic<bool> m_bFileOpen{false};
    std::atomic<bool> m_bForward{true};
    std::atomic<bool> m_bKvxe{false};
    std::atomic<bool> m_bPaused{true};
    std::atomic<bool> m_bOpening{false};
    std::atomic<bool> m_bFirstFrame{false};    // the first key video frame was queued
    std::atomic<bool> m_bVideoSeen{false};     // the file has video, key or not
    std::atomic<bool> m_bFirstPending{false};  // an open waits for its first picture
    std::atomic<bool> m_bAtEnd{false};
    std::atomic<bool> m_bEndPosted{false};
    std::atomic<bool> m_bDecodable{false};
    std::atomic<bool> m_bDecoded{false};
    std::atomic<bool> m_bHavePicture{false};
    std::atomic<bool> m_bUndecodableSaid{false};
    std::atomic<bool> m_bTickReader{true};
    std::atomic<bool> m_bStepping{false};
    std::atomic<int> m_nSpeed{1};
    std::atomic<int> m_nChannel{0};
    std::atomic<int> m_nCurrent{-1};
    std::atomic<int> m_nCount{0};
    std::atomic<int> m_nResolution{2};
    std::atomic<int> m_nPictureWidth{352};
    std::atomic<int> m_nPictureHeight{240};
    std::atomic<std::uint32_t> m_nFirstSeq{0};
    std::atomic<std::uint32_t> m_nLastSeq{0};
    std::atomic<std::uint32_t> m_nCurSeq{0};
    std::atomic<std::uint32_t> m_nShownTime{0};
    std::atomic<std::uint32_t> m_nFirstTime{0};
    std::atomic<std::uintptr_t> m_nGeneration{0};

    Counters m_stats;
    // Last: its threads end before anything they use goes.
    CPlayThreads m_threads;
};
