// The live video window of one channel tile: the identity of the channel it
// shows, its stream connection and the host's numbered commands, its border
// and no-video texts, clicks and zoom notices to the parent. The pictures
// come from the tile's frame pipeline, which the host's frame pump drives.
//
// The host adds the tile to its frame pump after InitView and removes it
// from the pump before it deletes the tile. The same tile plays a recording
// file (PlayFile) in place of a stream: the pump's reading phase then reads
// the file into the frame queue, its showing phase shows what was read.
#pragma once

#include "livewnd/picture/CDDrawRenderer.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "livewnd/pipeline/CLivePump.h"
#include "livewnd/pipeline/CLiveTileState.h"
#include "livewnd/pipeline/ILiveDisplay.h"
#include "livewnd/tile/LivmorExport.h"
#include "platform/colorref.h"
#include "platform/notice.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CTilePlayback;
class CTileRecorder;

class LIVMOR_API CKVXLiveWnd : public QWidget,
                               public CLiveTileState,
                               public livewnd::ILivePumpTarget,
                               private livewnd::ILiveDisplay {
public:
    // Border states of m_nFrameState.
    static constexpr int kFramePlain = 0;
    static constexpr int kFrameSelected = 1;
    static constexpr int kFrameRecording = 2;

    CKVXLiveWnd();
    // programFolder ends with a separator; notices go to parent. settingsFile
    // is an INI file in place of the user's profile (tools and tests).
    CKVXLiveWnd(const QString& programFolder, QWidget* parent,
                const QString& settingsFile = QString());
    ~CKVXLiveWnd() override;

    // Another settings file; takes effect at the next ReadConfig.
    void SetSettingsFile(const QString& iniPath);

    void CHPlaceIndex(int placeIndex);
    void CHInfo(int sessionIndex, int placeIndex, int serverIndex, const QString& serverName,
                int basePort, int channel, const QString& cameraName, bool virtualChannel,
                const QString& realServerName, int realServerIndex, std::uint16_t model);
    bool InitView(int x, int y, int cx, int cy, int imageWidth, int imageHeight);
    void SetShowRect(int x, int y, int cx, int cy, std::uint8_t noZoom);

    bool CHConnect(const QString& address, int socketType, bool connected, bool live,
                   std::uint8_t connectionByte);
    bool CHClose();
    void Disconnect();
    void ReceiveCloseOK();

    void SetPause(bool pause);
    void SetSpeed(int speed);
    void SetInvert(bool invert);
    bool GetInvert() const;
    void SetEventDisplay(bool on);
    // True while the channel's event frame is on.
    bool IsEventDisplayed() const { return m_bEventOn; }
    void SelectChannel();
    void DeselectChannel();
    void LButtonUP();
    void SetChangeSizeCmd();
    void SetChangeSize(int factor, int anchor);
    void SetCHCmd(std::uint8_t code, bool flag, int value);
    void ReadConfig();

    // Recording is handed to the writer through these; until they are set
    // RecordStart and RecordEnd do nothing.
    void SetRecordHandlers(std::function<void()> start, std::function<void()> end);
    void RecordStart();
    void RecordEnd();
    // Snapshots: SaveJpeg writes the shown picture with its caption into the
    // snapshot folder; CopyFrameImage copies it as 24-bit blue-green-red rows
    // from the top and returns 0, or -1 when it does not fit in capacity.
    void SaveJpeg();
    int CopyFrameImage(std::uint8_t* destination, std::size_t capacity);
    // The same, also giving the size of the picture copied: a resolution code
    // without a size of its own keeps whatever size came before, so only
    // the copy knows how large it is.
    int CopyFrameImage(std::uint8_t* destination, std::size_t capacity, int* width, int* height);

    // File playback. PlayFile opens a recording, paused, and marks the tile
    // open until CHClose; channel -1 takes the file's channel. False when
    // the file is not a recording: the tile stays paused without video.
    bool PlayFile(int sessionIndex, int placeIndex, int channel, const QString& path,
                  bool continuous);
    // One read step of the file into the frame queue (the argument is not
    // read); true when it queued a frame or handled the end of the file. A
    // tile without a file reads nothing.
    bool ReadFrame(unsigned int unused);
    // Reads and shows until the first picture is on screen; the tile stays
    // paused and stepping.
    void PlayReady();
    // Plays in a direction (code 20); leaves step mode.
    void SetPlay(bool forward);
    // One paused step to the next picture in a direction (code 21).
    void SetFrameMove(bool forward);
    // Only stored, for the host to read.
    void SetIFrameOnly(bool on);
    // Carries on in another file of the series: direction, speed, caption
    // and second map stay. False when it is not a recording.
    bool PlayContinueFile(const QString& path);
    // The index entry last read; -1 before the first read or without a file.
    int GetPlayCurrentFrameNum() const;
    // The device search (or record lookup) this tile stands for: server,
    // channel, "YYYYMMDD" and "HHM0". SetSearchTimeChange moves the time by
    // whole ten-minute slots of the same day; a move before midnight keeps it.
    void SetSearchTime(int serverIndex, int channel, const QString& date, const QString& time);
    void SetSearchTimeChange(int steps);

    int GetFrameRate() const { return m_nFrameRate; }
    int GetResolution() const { return m_nResolution; }
    int GetBitrate() const { return m_nBitrate; }
    int GetVideoMode() const { return m_bMpeg4 ? 0 : 1; }
    QString GetCHName() const { return m_pipeline->Caption(); }

    // The pump's showing phase. A tile whose own steps drive its file
    // (m_bStepMode), or that is switching what it plays, is left alone.
    void ReceiveFrameCheck(bool show) override;
    void ChangeResolution(int code) { m_pipeline->ChangeResolution(code); }
    void GetFrameVideo(std::uint8_t codec, std::uint8_t format, std::uint8_t flags,
                       std::uint8_t unused) {
        m_pipeline->GetFrameVideo(codec, format, flags, unused);
    }
    void OnReceiveSocketVideo(platform::WPARAM socket, platform::LPARAM event);

    livewnd::CFramePipeline& Pipeline() { return *m_pipeline; }
    livewnd::CDDrawRenderer& Renderer() { return m_renderer; }

    // Folders and settings read by ReadConfig, for recording and snapshots.
    const QString& JpegFolder() const { return m_strJpegFolder; }
    const QString& RecordFolder() const { return m_strRecordFolder; }
    bool NameSort() const { return m_bNameSort; }
    const QString& ServerName() const { return m_strServerName; }
    // The server that carries the channel (the real one for a virtual server).
    const QString& CarrierName() const { return m_strCarrierName; }
    int CarrierIndex() const { return m_nCarrierIndex; }
    std::uint16_t Model() const { return m_nModel; }

    // The one line shown while there is no picture.
    QString NoVideoText() const;
    // The border colour for the current state and settings.
    platform::COLORREF BorderColor() const;

    // The second map of the file being played (one bit a second).
    std::array<std::uint8_t, 75> m_byRecordTime{};
    // Texts of SetSearchTime; GUI thread only.
    QString m_strSearchDate;
    QString m_strSearchTime;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool event(QEvent* e) override;

    void FreePictureData() {}

private:
    // Where the tile sits and how large its view is, as both placements set it.
    void Place(int x, int y, int cx, int cy);
    // The pump's reading phase: a file tile that is neither paused nor
    // stepping reads one step.
    void ReadFrame() override;
    void ClosePlayback();

    // ILiveDisplay, called by the pipeline (also on the pump thread).
    int InitRender(int placeIndex, int pictureWidth, int pictureHeight) override;
    void SetDeinterlace(bool on) override;
    void DrawPicture(const std::uint8_t* yuy2, const QString& caption) override;
    void DrawPictureBands(const std::uint8_t* yuy2, const QString& caption,
                          std::uint64_t bands) override;
    void RequestRepaint() override;
    bool IsShown() const override { return m_bShown.load(); }

    void Construct();
    void PostToParent(unsigned message, platform::LPARAM lParam);
    void PaintJpeg(QPainter& painter);

    QString m_strProgramFolder;
    QPointer<QObject> m_pParent;
    QString m_strSettingsFile;
    livewnd::CDDrawRenderer m_renderer;
    std::unique_ptr<livewnd::CFramePipeline> m_pipeline;

    QString m_strServerName;
    QString m_strCarrierName;
    int m_nCarrierIndex = 0;
    std::uint16_t m_nModel = 0;
    bool m_bConnected = false;
    // The timing trace's first picture since the last CHConnect.
    bool m_bFirstPictureTraced = false;
    int m_nShownAtConnect = 0;
    bool m_bButtonDown = false;
    bool m_bEventOn = false;
    std::uint8_t m_byNoZoom = 0;
    std::atomic<bool> m_bInvert{false};
    std::atomic<bool> m_bShown{false};
    std::atomic<int> m_nViewWidth{352};
    std::atomic<int> m_nViewHeight{240};
    std::atomic<int> m_nX{0};
    std::atomic<int> m_nY{0};
    int m_nCX = 352;
    int m_nCY = 240;

    bool m_bUseSelect = true;
    platform::COLORREF m_crSelect = 0xFFFF;
    bool m_bUseRecord = true;
    platform::COLORREF m_crRecord = 0xFF00;
    bool m_bUseEvent = false;
    platform::COLORREF m_crEvent = 0xFF;
    QString m_strJpegFolder;
    QString m_strRecordFolder;
    bool m_bNameSort = false;

    QFont m_fontSmall;
    QFont m_fontLarge;
    // Recording of this tile; closed in the destructor before the pipeline.
    std::unique_ptr<CTileRecorder> m_pRecorder;
    std::function<void()> m_onRecordStart;
    std::function<void()> m_onRecordEnd;
    // File playback, from PlayFile to CHClose. The GUI thread makes and
    // deletes it under the lock; the pump only tries the lock, so it never
    // waits for a step or a file change on the GUI thread.
    mutable std::recursive_mutex m_playLock;
    std::unique_ptr<CTilePlayback> m_pPlayback;
    std::atomic<int> m_nSpeed{1};
};
