// The widget-free half of a live tile: its stream connection and frame
// queue, the pacing of queued frames by their PES stamps, MPEG-4 decoding
// through the decoder adapter, JPEG decoding into the 24-bit picture, the
// hand-off to recording, and the notices to the tile's parent.
//
// Threads: the connection, commands and socket events run on the GUI thread
// that owns this object; ReceiveFrameCheck runs on the pump's thread. Locks
// are taken in the order frame queue, display, decoder, renderer. The owner
// stops pumping this object (CLivePump::Remove) before deleting it.
//
// A connected stream whose device stops delivering whole frames is asked once
// more after CStallWatch::kReRequestMs and given up after kLostMs, as if the
// device had closed the connection: the tile then shows its no-video text.
#pragma once

#include "livewnd/picture/CVideoDecoder.h"
#include "livewnd/pipeline/CFramePacer.h"
#include "livewnd/pipeline/CLivePump.h"
#include "livewnd/pipeline/CLiveTileState.h"
#include "livewnd/pipeline/CStallWatch.h"
#include "livewnd/pipeline/ILiveDisplay.h"
#include "livewnd/stream/CLiveStream.h"
#include "livewnd/stream/StreamPacket.h"
#include "platform/clock.h"
#include "platform/notice.h"
#include "platform/zeroed_buffer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace livewnd {

struct PictureSize {
    int width;
    int height;
};
// The picture of a resolution code; codes 3 and 7 keep the current size.
PictureSize PictureSizeForCode(int code, PictureSize current);

class CFramePipeline final : public QObject, public ILivePumpTarget {
public:
    // A frame on its way to the recording writer (the tile is live and
    // recording). Called on the pump's thread with the frame as received.
    using RecordHook = std::function<void(const std::uint8_t* frame, int length)>;

    // sender is the wParam of every notice (the tile); display may be null
    // (pictures are then decoded and counted but shown nowhere).
    CFramePipeline(CLiveTileState& state, platform::WPARAM sender, ILiveDisplay* display,
                   const platform::Clock& clock = platform::Clock::System());
    ~CFramePipeline() override;

    // Where notices go; cleared when that object is destroyed. GUI thread.
    void SetNotifyTarget(QObject* target);
    void SetRecordHook(RecordHook hook);
    void SetModel(std::uint16_t model) { m_nModel = model; }
    void SetCaption(const QString& caption);
    QString Caption() const;
    void SetDeinterlace(bool on) { m_bDeinterlace = on; }

    // Picture size, renderer and decoder for a new view.
    bool InitView(int pictureWidth, int pictureHeight);

    // Opens the stream; false (and nothing changed) while already open.
    bool Connect(const QString& address, int port, int socketType, bool connected, bool live,
                 std::uint8_t connection);
    void Close();
    bool IsOpen() const { return m_bOpen.load(); }
    bool IsConnected() const { return m_bConnected.load(); }

    void SetPause(bool pause);
    void SetSpeed(int speed);
    // For file playback: direction, and the pacing and key-frame state that
    // a direction change or a new file starts afresh.
    void SetForward(bool forward);
    void ClearPacing();
    void ClearDecodable() { m_bDecodable = false; }
    // Unpauses, leaves step mode and asks the device for the next frame.
    void SearchStart();

    void ReceiveFrameCheck(bool show) override;
    void ChangeResolution(int code);
    // Applies a frame's codec, format and flags bytes handed in from outside,
    // as a shown frame would; its notices go out only while the tile is
    // selected.
    void GetFrameVideo(std::uint8_t codec, std::uint8_t format, std::uint8_t flags,
                       std::uint8_t unused = 0);

    CLiveStream& Stream() { return m_stream; }
    CFrameQueue& Queue() { return m_queue; }

    // The display lock, and the picture it guards: YUY2 for MPEG-4 (two
    // thirds used), 24-bit blue-green-red rows for JPEG.
    std::recursive_mutex& DisplayLock() { return m_displayLock; }
    const std::uint8_t* Picture() const { return m_picture.data(); }
    std::size_t PictureBytes() const { return m_picture.size(); }
    int PictureWidth() const { return m_nPictureWidth; }
    int PictureHeight() const { return m_nPictureHeight; }

    bool IsDecodable() const { return m_bDecodable.load(); }
    bool LastDecoded() const { return m_bDecoded.load(); }
    // Pictures shown since construction (both kinds), for tests and tools.
    int PicturesShown() const { return m_nShown.load(); }

    bool event(QEvent* e) override;

protected:
    int ReadFrameVideo(std::uint8_t* buffer);
    int InitVidRender();
    bool InitVideoCod();

private:
    void Post(unsigned message, platform::LPARAM lParam,
              std::unique_ptr<platform::NoticeBlock> block = nullptr);
    void RequestNextFrame();
    void CloseStream(bool repaint);
    void OnDeviceClosed();
    // Ends what the last connection left for the display: no picture of it is
    // drawn after this returns. Called with the queue lock held.
    void EndShowing();
    // A command on its way to the device; next-frame requests start a wait.
    void OnCommandSent(const std::uint8_t* data, int length);
    // On the pump's tick: asks again or gives the link up when the device
    // has been silent too long.
    void WatchStall();
    void OnStallNotice(platform::WPARAM action, platform::LPARAM wait);
    // Steps shared by shown frames and GetFrameVideo: the codec and bit-rate
    // codes, the key flag, the size and frame-rate codes. True when the
    // format changed (the frame is then not shown).
    bool ApplyFormat(std::uint8_t codec, std::uint8_t format, bool key, bool notify);
    // generation: that of the connection the frame was read from; a frame of
    // an ended connection is not drawn.
    void ShowMpeg4(const FrameHeader& fh, int length, unsigned generation);
    void ShowJpeg(const FrameHeader& fh, int length, unsigned generation);

    CLiveTileState& m_state;
    const platform::WPARAM m_sender;
    ILiveDisplay* const m_display;
    const platform::Clock& m_clock;

    CFrameQueue m_queue;
    CLiveStream m_stream;
    CVideoDecoder m_decoder;
    CFramePacer m_pacer;  // under the queue lock

    std::recursive_mutex m_displayLock;
    // Zeroed when made, without writing: the 16 tiles of a tab make theirs
    // at every connection and size change, on the GUI thread.
    platform::ZeroedBuffer m_picture;
    platform::ZeroedBuffer m_jpegScratch;
    // m_picture holds the decoder's last picture (nothing else wrote it
    // since), so the decoder need only write the bands that changed.
    bool m_bPictureKept = false;
    // Bands of m_picture changed since the display last drew it.
    std::uint64_t m_nUndrawnBands = ~std::uint64_t{0};
    int m_nPictureWidth = 352;
    int m_nPictureHeight = 240;
    QString m_strCaption;

    std::mutex m_checkLock;  // one ReceiveFrameCheck at a time
    std::unique_ptr<std::uint8_t[]> m_frame;
    std::uint32_t m_nLastSequence = 0;
    unsigned m_nFrameGeneration = 0;  // of the frame in m_frame
    CStallWatch m_watch;

    std::mutex m_notifyLock;
    QObject* m_pNotify = nullptr;
    QMetaObject::Connection m_notifyGone;
    RecordHook m_recordHook;

    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bDecodable{false};
    std::atomic<bool> m_bArmed{false};
    std::atomic<bool> m_bDecoded{false};
    std::atomic<bool> m_bForward{true};
    std::atomic<bool> m_bDeinterlace{true};
    std::atomic<int> m_nSpeed{1};
    std::atomic<std::uint16_t> m_nModel{0};
    std::atomic<std::int64_t> m_nLastPlayTime{-1};
    // Counts connections opened and ended; changed under the queue and
    // display locks when one ends.
    std::atomic<unsigned> m_nGeneration{0};
    std::atomic<int> m_nShown{0};
};

}  // namespace livewnd
