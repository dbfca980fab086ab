// The player's video window: plays one recording through the playback
// engine (reader and display threads) and shows its pictures through the
// live window's renderer set up without caption, deinterlacing or place
// number. Tells its parent of double clicks (WM_LIVE_ZOOM), right clicks
// (WM_LIVE_CLICK), audio blocks, positions and the end of a file, saves
// snapshots and shows the picture upside down on request.
//
// Faults of the file come out of faultLine as one line naming the file.
#pragma once

#include "livewnd/picture/CDDrawRenderer.h"
#include "platform/clock.h"
#include "player/engine/CPlayEngine.h"
#include "player/engine/IPlayPresenter.h"

#include <QString>
#include <QWidget>

#include <memory>

class CKVXPlayWnd : public QWidget, private IPlayPresenter {
    Q_OBJECT

public:
    CKVXPlayWnd(const QString& programFolder, QWidget* parent,
                const platform::Clock& clock = platform::Clock::System(),
                CPlayEngine::Threads threads = CPlayEngine::Threads::Real);
    ~CKVXPlayWnd() override;

    void InitView(int x, int y, int cx, int cy, int pictureWidth, int pictureHeight);
    int OpenFile(const QString& path, bool forward, bool kvxe);
    void SetPlay(bool forward) { m_engine.SetPlay(forward); }
    bool StepFrame(bool forward) { return m_engine.StepFrame(forward); }
    void StopPlay();
    void SetSpeed(int speed) { m_engine.SetSpeed(speed); }
    void SetPause(bool pause) { m_engine.SetPause(pause); }
    // Zoom 2 wider than 704 is refused (only the mode changes).
    void SetShowRect(int x, int y, int cx, int cy, int zoom);
    void ChangeResolution(int code) { m_engine.ChangeResolution(code); }
    void SetInvert(bool invert);
    bool Invert() const { return m_renderer.GetFlip(); }
    // The file written, or empty.
    QString SaveJpeg();
    // Where snapshots go: the program folder when it can be written, else
    // the pictures folder.
    QString SnapshotFolder() const;

    // The 4 ms tick (any thread).
    void OnPlayTimer() { m_engine.OnPlayTimer(); }

    int Zoom() const { return m_nZoom; }
    CPlayEngine& Engine() { return m_engine; }
    const livewnd::CDDrawRenderer& Renderer() const { return m_renderer; }

signals:
    void faultLine(const QString& line);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void SetUpPicture(int width, int height) override;
    void DrawPicture(const std::uint8_t* yuy2) override;

    QString m_strProgramFolder;
    livewnd::CDDrawRenderer m_renderer;
    CPlayEngine m_engine;
    int m_nZoom = 1;
};
