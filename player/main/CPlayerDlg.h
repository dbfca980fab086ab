// Plavio Player's main window (dialog 102): the recording list of one
// folder on the left, the playback window on the right, a row of skinned
// buttons above them. It wires the areas together: the folder scan fills
// the list, the row logic (CPlayRows) says which file plays next, the
// playback window plays it, and its notices move the labels and the slider,
// feed the audio player and open the next checked file at the end.
//
// A folder is scanned on a thread of its own (FolderScanJob), so the window
// answers the operator while the list fills; scanFinished() says when it
// has.
//
// Frameless with rounded corners, dragged by its body, never smaller than
// 1083 x 750; Enter, Esc, Space and F4 do nothing. Every fault is shown as
// one line over the video area (never a modal box) and play goes on with the
// next checked row.
//
// Where the rest lives: the skin, labels, slider and buttons in
// CPlayerControls, the list's items in CPlayerList, the playing in
// CKVXPlayWnd and its engine.
#pragma once

#include "player/audio/CAdpcmPlayer.h"
#include "player/list/CPlayRows.h"
#include "player/main/CKVXPlayWnd.h"
#include "player/main/CPlayerList.h"
#include "player/scan/FolderScan.h"
#include "player/scan/FolderScanJob.h"

#include "platform/tick_timer.h"

#include <QDialog>
#include <QRect>
#include <QString>

#include <memory>

class CPlayerControls;
class QLabel;
class QTreeWidgetItem;

class CPlayerDlg : public QDialog {
    Q_OBJECT

public:
    struct Options {
        QString programFolder;  // with the executable; snapshots go here
        QString startFolder;    // scanned first; empty: the program folder
        // Tests: a timer they tick and the engine woken on their thread.
        std::unique_ptr<platform::TickTimer> timer;
        std::unique_ptr<platform::AudioSink> audioSink;
        const platform::Clock* clock = nullptr;
        bool manualThreads = false;
    };

    explicit CPlayerDlg(Options options, QWidget* parent = nullptr);
    ~CPlayerDlg() override;

    // Empties the list and starts scanning the folder; the rows follow when
    // the scan is done (scanFinished).
    void ScanFolder(const QString& folder);
    bool IsScanning() const { return m_bScanning; }
    bool OpenListItem();

    // What tests look at.
    CPlayRows& Rows() { return m_rows; }
    CKVXPlayWnd* PlayWnd() { return m_pPlayWnd; }
    QTreeWidget* List() { return m_pList; }
    const QString& CurrentFolder() const { return m_strCurrentFolder; }
    QString NoticeLine() const;
    int ZoomMode() const { return m_nZoom; }
    bool AudioOn() const { return m_bAudioOn; }
    CAdpcmPlayer& Audio() { return *m_pAudio; }
    bool IsMaximised() const { return m_bMaximised; }
    platform::TickTimer& PlayTimer() { return *m_pTimer; }

    // The buttons' actions (also reached by clicking them).
    void OnSelectFolder();
    void OnCheckAll();
    void OnCheckSelected();
    void OnUncheckSelected();
    void OnPlay();
    void OnStop();
    void OnSpeed(int speed);
    void OnStep(bool forward);
    void OnPlayDirection(bool forward);
    void OnPause();
    void OnZoom(int zoom);
    void OnSaveJpeg();
    void OnInvert();
    void OnAudio();
    void OnMaximise();

signals:
    void scanFinished();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CreateControls();
    void ApplyLayout();
    void ApplyRows();
    void OnScanDone(std::uint64_t generation, const std::shared_ptr<player::ChannelFiles>& files);
    void FillList();
    void ShowActiveButtons();
    void PlacePlayWindow();
    void StartPlayTimer();
    void StopPlayTimer();
    void OpenAndPlay(int row);
    void ShowNotice(const QString& line);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnFileEnd(std::intptr_t generation);
    void OnPosition(std::uint32_t time);

    QString m_strProgramFolder;
    QString m_strCurrentFolder;
    player::ChannelFiles m_files;
    player::FolderScanJob m_scan;
    std::uint64_t m_nScanGeneration = 0;
    bool m_bScanning = false;
    CPlayRows m_rows;
    std::unique_ptr<platform::TickTimer> m_pTimer;
    std::unique_ptr<CAdpcmPlayer> m_pAudio;
    const platform::Clock& m_clock;

    CPlayerList* m_pList = nullptr;
    QWidget* m_pVideoArea = nullptr;
    CKVXPlayWnd* m_pPlayWnd = nullptr;
    QLabel* m_pNotice = nullptr;
    std::unique_ptr<CPlayerControls> m_pControls;

    QRect m_rcList;
    QRect m_rcVideo;
    int m_nPictureWidth = 352;
    int m_nPictureHeight = 240;
    int m_nResolution = 2;
    int m_nSpeed = 1;
    int m_nZoom = 1;
    bool m_bAudioOn = true;
    bool m_bMaximised = false;
    bool m_bFileOpen = false;
    std::intptr_t m_nOpenGeneration = -1;
    std::uint32_t m_nLastShownTime = 0;
    std::uint32_t m_nSliderBase = 0;
};
