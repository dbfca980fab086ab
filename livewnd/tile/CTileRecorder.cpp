/*
 * Ties a tile to its recorder through callbacks: the tile's start and end handlers lead to
 * RecordStart and RecordEnd, the pipeline's hook passes frames on to the recorder, and the
 * recorder's error sink posts a message box to the GUI thread. A start first copies the tile's
 * channel, names and folder into a source for the recorder, and the tile's record flag then
 * follows the result.
 */
#include "livewnd/tile/CTileRecorder.h"

#include "livewnd/tile/CKVXLiveWnd.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

CTileRecorder::CTileRecorder(CKVXLiveWnd& tile)
    : m_tile(tile), m_recorder(tile.parent(), reinterpret_cast<platform::WPARAM>(&tile)) {
    // File errors come from the writer thread; the box belongs on the GUI
    // thread and must not stop anything while it is shown.
    QPointer<CKVXLiveWnd> guard(&tile);
    m_recorder.SetErrorSink([guard](const QString& text) {
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, text] {
                auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok,
                                            guard.data());
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            },
            Qt::QueuedConnection);
    });
    tile.SetRecordHandlers([this] { RecordStart(); }, [this] { RecordEnd(); });
    tile.Pipeline().SetRecordHook([this](const std::uint8_t* frame, int length) {
        if (length > 0) {
            m_recorder.HandOff(frame, static_cast<std::size_t>(length), m_tile.m_tLastFrame);
        }
    });
}

CTileRecorder::~CTileRecorder() {
    // The hook and both handlers capture this, so they are detached before the recorder is ended
    // and waited for; a later frame or command would otherwise reach an object being destroyed.
    m_tile.Pipeline().SetRecordHook(nullptr);
    m_tile.SetRecordHandlers(nullptr, nullptr);
    m_recorder.RecordEnd();
    m_recorder.WaitClosed();
    m_tile.m_bRecordOn = 0;
}

void CTileRecorder::RecordStart() {
    m_tile.m_nFrameState = CKVXLiveWnd::kFrameRecording;
    if (!m_tile.m_bHasVideo) {
        m_tile.update();
        m_tile.m_bRecordOn = 0;
        return;
    }
    CKVXRecorder::Source source;
    source.serverIndex = m_tile.m_nServerIndex;
    source.virtualChannel = m_tile.m_bVirtualChannel != 0;
    // A virtual channel is recorded under its place index instead of its channel number: place 3
    // showing channel 9 gives 3.
    source.channel = source.virtualChannel ? m_tile.m_nPlaceIndex.load() : m_tile.m_nChannel.load();
    source.serverName = m_tile.ServerName();
    source.cameraName = m_tile.GetCHName();
    source.baseFolder = m_tile.RecordFolder();
    source.nameSort = m_tile.NameSort();
    m_recorder.SetSource(source);
    switch (m_recorder.RecordStart(true)) {
        case CKVXRecorder::StartResult::Started:
            m_tile.m_bRecordOn = 1;
            m_tile.update();
            break;
        // The running recording goes on and the flag keeps its value.
        case CKVXRecorder::StartResult::AlreadyRecording:
            break;
        case CKVXRecorder::StartResult::NoVideo:
        case CKVXRecorder::StartResult::Failed:
            m_tile.m_bRecordOn = 0;
            break;
    }
}

bool CTileRecorder::RecordEnd() {
    m_recorder.RecordEnd();
    m_tile.m_bRecordOn = 0;
    m_tile.m_nFrameState = CKVXLiveWnd::kFramePlain;
    m_tile.update();
    return true;
}
