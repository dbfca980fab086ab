/*
 * Runs the main window from folder scan to playback. A finished scan becomes list rows, m_rows
 * decides which row is current, and OpenListItem opens that row in the playback window, while
 * OpenAndPlay moves on past rows that fail. The playback window answers with notices that arrive
 * in event(): positions move the slider and the time, a file end opens the next row.
 * m_nOpenGeneration ties an end notice to the play it belongs to, so it is read again after every
 * SetPlay. After a change to m_rows, ApplyRows must run to bring the list and the buttons in line.
 */
#include "player/main/CPlayerDlg.h"

#include "livewnd/pipeline/AudioBlock.h"
#include "livewnd/pipeline/CFramePipeline.h"
#include "platform/audio/QtAudioSink.h"
#include "platform/periodic_timer.h"
#include "player/engine/PlayNotices.h"
#include "player/list/PlayerLayout.h"
#include "player/main/CPlayerControls.h"
#include "player/main/PlayerSkin.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CXSBrowseFolder.h"
#include "uictrl/UtrixSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using namespace player;

namespace {

// Labels are white on the skin's blue (COLORREF 0xA66C26).
constexpr utrix::COLORREF kLabelBack = 0xA66C26;

// addRoundedRect takes radii, so kCornerRound is halved, being the full width of the corner's
// curve.
QRegion RoundedRegion(int w, int h) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), kCornerRound / 2.0, kCornerRound / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

}  // namespace

// A clock passed in is kept by reference and must outlive the window; the timer and the audio sink
// are taken over.
CPlayerDlg::CPlayerDlg(Options options, QWidget* parent)
    : QDialog(parent),
      m_strProgramFolder(options.programFolder),
      m_strCurrentFolder(options.startFolder.isEmpty() ? options.programFolder
                                                       : options.startFolder),
      m_pTimer(options.timer ? std::move(options.timer)
                             : std::make_unique<platform::PeriodicTimer>()),
      m_clock(options.clock != nullptr ? *options.clock : platform::Clock::System()) {
    setObjectName(QStringLiteral("dlg_102"));
    setWindowTitle(QStringLiteral("Plavio Player"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowIcon(QIcon(QPixmap::fromImage(Art(128))));
    setFont(DialogFont());
    setMinimumSize(kMinWidth, kMinHeight);
    Q_INIT_RESOURCE(player);

    CreateControls();
    m_pPlayWnd = new CKVXPlayWnd(
        m_strProgramFolder, this, m_clock,
        options.manualThreads ? CPlayEngine::Threads::Manual : CPlayEngine::Threads::Real);
    m_pPlayWnd->setObjectName(QStringLiteral("playWnd"));
    connect(m_pPlayWnd, &CKVXPlayWnd::faultLine, this, &CPlayerDlg::ShowNotice);
    m_pPlayWnd->InitView(0, 0, 352, 240, 352, 240);
    resize(kMinWidth, kMinHeight);
    // A window not yet shown gets its resize event only later, so the layout is applied by hand;
    // the lines below already read the geometry it sets.
    ApplyLayout();
    m_rcList = m_pList->geometry();
    m_rcVideo = m_pVideoArea->geometry();
    m_pPlayWnd->setGeometry(InitialPlayRect(m_rcVideo));
    m_pPlayWnd->SetShowRect(m_pPlayWnd->x(), m_pPlayWnd->y(), 354, 242, 1);
    m_pPlayWnd->show();

    m_pAudio = options.audioSink
                   ? std::make_unique<CAdpcmPlayer>(this, std::move(options.audioSink))
                   : std::make_unique<CAdpcmPlayer>(this);
    if (m_pAudio->Open(1, 8000, 2048) != 0) {
        // Without a device there is no sound to turn on: the button says so.
        ShowNotice(m_pAudio->ErrorText());
        m_bAudioOn = false;
    }
    setMask(RoundedRegion(kMinWidth, kMinHeight));
    // Comes after the audio device was tried: its ApplyRows draws the buttons' active state for
    // the first time, and by then m_bAudioOn may have been turned off.
    OnStop();
    m_pControls->Slider()->SetRange(0, 0);
    // Filters the whole application, because a key press goes to the focused child first and this
    // window would see it too late.
    qApp->installEventFilter(this);

    // The first scan runs once the window is up.
    QTimer::singleShot(50, this, [this] {
        ScanFolder(m_strCurrentFolder);
        m_pControls->ShowFolder(m_strCurrentFolder);
    });
}

// The scan is stopped first, so that no thread still hands files to a window being torn down, and
// the timer before the engine, since its callback calls into the playback window.
CPlayerDlg::~CPlayerDlg() {
    m_scan.Stop();
    // Override cursors are stacked for the whole application. A scan cut short here never reaches
    // OnScanDone, so its wait cursor is taken off now.
    if (m_bScanning) {
        QApplication::restoreOverrideCursor();
    }
    qApp->removeEventFilter(this);
    StopPlayTimer();
    if (m_pPlayWnd != nullptr) {
        m_pPlayWnd->Engine().StopPlay();
    }
}

void CPlayerDlg::CreateControls() {
    // The list comes first, so that it is first to take the focus.
    m_pList = new CPlayerList(this);
    connect(m_pList, &QTreeWidget::itemChanged, this, &CPlayerDlg::OnItemChanged);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &CPlayerDlg::OnItemDoubleClicked);

    m_pVideoArea = new QWidget(this);
    utrix::SetControlId(m_pVideoArea, 1014);
    // A plain child widget paints no background of its own; without this the window's blue would
    // show instead of black.
    m_pVideoArea->setAutoFillBackground(true);
    QPalette black = m_pVideoArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pVideoArea->setPalette(black);

    m_pNotice = new QLabel(this);
    m_pNotice->setObjectName(QStringLiteral("noticeLine"));
    QPalette noticePal = m_pNotice->palette();
    noticePal.setColor(QPalette::WindowText, QColor(0xff, 0xd0, 0x66));
    m_pNotice->setPalette(noticePal);
    m_pNotice->hide();

    m_pControls = std::make_unique<CPlayerControls>(this);
    // Button() looks the id up with at(), so an id that CPlayerControls did not make throws here,
    // while the window is being built.
    const auto on = [this](int id, auto fn) {
        connect(m_pControls->Button(id), &QAbstractButton::clicked, this, fn);
    };
    on(1101, [this] { showMinimized(); });
    on(1102, [this] { OnMaximise(); });
    on(1103, [this] { close(); });
    on(1004, [this] { OnSelectFolder(); });
    on(1104, [this] { OnCheckAll(); });
    on(1105, [this] { OnCheckSelected(); });
    on(1106, [this] { OnUncheckSelected(); });
    on(1107, [this] { OnPlay(); });
    on(1108, [this] { OnStop(); });
    on(1109, [this] { OnSpeed(1); });
    on(1110, [this] { OnSpeed(2); });
    on(1111, [this] { OnSpeed(4); });
    on(1112, [this] { OnSpeed(8); });
    on(1113, [this] { OnStep(false); });
    on(1114, [this] { OnPlayDirection(false); });
    on(1115, [this] { OnPause(); });
    on(1116, [this] { OnPlayDirection(true); });
    on(1117, [this] { OnStep(true); });
    on(1031, [this] { OnZoom(1); });
    // The ids do not follow the factor: 1033 is zoom 2 and 1032 is zoom 4. ShowActiveButtons uses
    // the same pairs.
    on(1033, [this] { OnZoom(2); });
    on(1032, [this] { OnZoom(4); });
    on(1035, [this] { OnSaveJpeg(); });
    on(1036, [this] { OnInvert(); });
    on(1155, [this] { OnAudio(); });
}

void CPlayerDlg::ApplyLayout() {
    const int w = width();
    const int h = height();
    m_pControls->Layout(w, h, m_bMaximised);
    m_pList->setGeometry(ListRect(w, h));
    m_pVideoArea->setGeometry(VideoRect(w, h));
    const QRect v = m_pVideoArea->geometry();
    m_pNotice->setGeometry(v.x() + 4, v.y() + 4, v.width() - 8, 20);
    // The notice shares its place with the playback window, a later sibling that would otherwise
    // cover it.
    m_pNotice->raise();
}

void CPlayerDlg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (m_pList != nullptr) {
        ApplyLayout();
        PlacePlayWindow();
    }
}

void CPlayerDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), utrix::FromColorRef(kLabelBack));
}

// isVisible is also false while the window itself is hidden, so a line set in the constructor
// reads as empty until the window is shown.
QString CPlayerDlg::NoticeLine() const {
    return m_pNotice->isVisible() ? m_pNotice->text() : QString();
}

void CPlayerDlg::ShowNotice(const QString& line) {
    m_pNotice->setText(line);
    m_pNotice->setVisible(!line.isEmpty());
    m_pNotice->raise();
}

// Does not stop play by itself, although it empties m_rows; OnSelectFolder therefore calls OnStop
// first.
void CPlayerDlg::ScanFolder(const QString& folder) {
    m_scan.Stop();
    for (auto& list : m_files) {
        list.clear();
    }
    FillList();
    // A scan started while another runs keeps the wait cursor already set. A second push would
    // outlast the single restore in OnScanDone.
    if (!m_bScanning) {
        m_bScanning = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // The scanning thread hands its files to the window's thread; the job
    // is joined before the window goes, so the window outlives the call.
    m_nScanGeneration =
        m_scan.Start(folder, [this](std::uint64_t generation, std::shared_ptr<ChannelFiles> files) {
            // Queued to this thread's event loop, so OnScanDone cannot run before Start has
            // returned and m_nScanGeneration holds the new number.
            QMetaObject::invokeMethod(
                this, [this, generation, files] { OnScanDone(generation, files); },
                Qt::QueuedConnection);
        });
}

void CPlayerDlg::OnScanDone(std::uint64_t generation, const std::shared_ptr<ChannelFiles>& files) {
    // A result queued by a scan that was since replaced carries an older number and is dropped;
    // the cursor stays until the newer scan reports.
    if (generation != m_nScanGeneration || !m_bScanning) {
        return;
    }
    m_files = std::move(*files);
    FillList();
    m_bScanning = false;
    QApplication::restoreOverrideCursor();
    emit scanFinished();
}

// A row's number in the list is also its index in m_rows, so both are refilled together, even for
// an empty folder.
void CPlayerDlg::FillList() {
    const std::vector<ListRow> rows = ListRows(m_files);
    m_pList->Fill(rows);
    m_rows.Reset(static_cast<int>(rows.size()));
    ApplyRows();
}

void CPlayerDlg::ApplyRows() {
    m_pList->ShowRows(m_rows);
    ShowActiveButtons();
}

void CPlayerDlg::ShowActiveButtons() {
    const auto show = [this](int id, bool active) { m_pControls->ShowActive(id, active); };
    const int state = m_rows.State();
    show(1114, state == kPlayBackward);
    show(1115, state == kPlayPaused);
    show(1116, state == kPlayForward);
    show(1109, m_nSpeed == 1);
    show(1110, m_nSpeed == 2);
    show(1111, m_nSpeed == 4);
    show(1112, m_nSpeed == 8);
    show(1031, m_nZoom == 1);
    show(1033, m_nZoom == 2);
    show(1032, m_nZoom == 4);
    show(1036, m_pPlayWnd != nullptr && m_pPlayWnd->Invert());
    show(1155, m_bAudioOn);
    show(1104, m_rows.AllChecked());
}

void CPlayerDlg::StartPlayTimer() {
    // The callback holds the playback window and not this, so a tick reads none of the dialog's
    // members.
    m_pTimer->Start(4, [wnd = m_pPlayWnd] { wnd->OnPlayTimer(); });
}

void CPlayerDlg::StopPlayTimer() {
    if (m_pTimer != nullptr) {
        m_pTimer->Stop();
    }
}

// Needs an open file, since the place is worked out from the size of its picture.
void CPlayerDlg::PlacePlayWindow() {
    if (m_pPlayWnd == nullptr || !m_bFileOpen) {
        return;
    }
    const QRect r = PlayRect(m_pVideoArea->geometry(), m_nPictureWidth, m_nPictureHeight, m_nZoom);
    m_pPlayWnd->SetShowRect(r.x(), r.y(), r.width(), r.height(), m_nZoom);
    // The playback window has the last word on the zoom; reading it back keeps the zoom buttons
    // true to what is shown.
    m_nZoom = m_pPlayWnd->Zoom();
}

// Opens the current row of m_rows and gives false if there is none or the file cannot be opened.
// It does not mark a failed row; the caller does so with OpenFailed. After success the callers
// here still set the speed and the direction.
bool CPlayerDlg::OpenListItem() {
    // No tick may run while the file is being exchanged.
    StopPlayTimer();
    const int row = m_rows.Current();
    if (row < 0 || row >= m_pList->topLevelItemCount()) {
        return false;
    }
    // The file is read once, by the playback window: its header and the ends
    // of its index give the labels too. The row's kind is the scan's.
    const bool kvxe = m_pList->KindAt(row) == CFileEntry::kKindKvxe;
    const int code = m_pPlayWnd->OpenFile(m_pList->PathAt(row), m_rows.Forward(), kvxe);
    if (code < 0) {
        return false;
    }
    CPlayEngine& engine = m_pPlayWnd->Engine();
    m_pControls->ShowFile(engine.Channel(), engine.Caption(), engine.FirstTime());
    m_nLastShownTime = engine.FirstTime();
    m_bFileOpen = true;
    m_nOpenGeneration = static_cast<std::intptr_t>(engine.OpenGeneration());
    m_rows.Opened();
    ApplyRows();
    // The operator's zoom carries over from file to file while the code and the width stay the
    // same. Another code or width takes the new picture size and goes back to zoom 1.
    if (code != m_nResolution || engine.PictureWidth() != m_nPictureWidth) {
        m_nResolution = code;
        m_nPictureWidth = engine.PictureWidth();
        m_nPictureHeight = engine.PictureHeight();
        m_nZoom = 1;
    }
    PlacePlayWindow();
    m_pControls->ShowPictureSize(m_nPictureWidth, m_nPictureHeight);
    std::uint32_t first = engine.FirstSequence();
    std::uint32_t last = engine.LastSequence();
    // With no usable span the number of entries stands in: first 500, last 500 and 40 entries give
    // last 540, so the slider runs from 0 to 40.
    if (first >= last) {
        last = first + static_cast<std::uint32_t>(engine.EntryCount());
    }
    // The slider counts from 0, and OnPosition subtracts this base again: sequences 500 to 800
    // give a range of 0 to 300.
    m_nSliderBase = first;
    m_pControls->Slider()->SetRange(0, static_cast<int>(last - first));
    m_pControls->Slider()->SetPos(0);
    StartPlayTimer();
    return true;
}

// The row only says whether there is something to try; what is opened is m_rows.Current(), so
// m_rows must have made its choice before the call. The loop ends at the first file that opens or
// when OpenFailed gives a negative row.
void CPlayerDlg::OpenAndPlay(int row) {
    // A file that cannot be played is marked played; the next checked one
    // is tried.
    while (row >= 0) {
        if (OpenListItem()) {
            m_pPlayWnd->SetSpeed(m_nSpeed);
            m_pPlayWnd->SetPlay(m_rows.Forward());
            m_nOpenGeneration = static_cast<std::intptr_t>(m_pPlayWnd->Engine().OpenGeneration());
            ApplyRows();
            return;
        }
        row = m_rows.OpenFailed();
        ApplyRows();
    }
    if (m_rows.Current() < 0 || !m_bFileOpen) {
        m_pControls->ClearFileLabels();
    }
}

void CPlayerDlg::OnSelectFolder() {
    for (auto& list : m_files) {
        list.clear();
    }
    CXSBrowseFolder browse;
    browse.SetTitle(QStringLiteral("Folder select :"));
    browse.SetInitPath(m_strCurrentFolder);
    QString chosen;
    // Cancelling, an empty answer or the folder already shown leaves the play going and the list
    // as it is, so choosing the same folder again does not rescan it.
    if (browse.Show(this, &chosen) != CXSBrowseFolder::RET_OK || chosen.isEmpty() ||
        QFileInfo(chosen) == QFileInfo(m_strCurrentFolder)) {
        return;
    }
    OnStop();
    m_strCurrentFolder = chosen;
    ScanFolder(m_strCurrentFolder);
    m_pControls->ShowFolder(m_strCurrentFolder);
}

void CPlayerDlg::OnCheckAll() {
    // CheckAll and UncheckSelected answer true when the change has to end the play.
    if (m_rows.CheckAll()) {
        OnStop();
    }
    ApplyRows();
}

void CPlayerDlg::OnCheckSelected() {
    // m_rows knows of the selection only what is copied in here, so this must come before the
    // check marks are changed.
    m_pList->TakeSelection(m_rows);
    m_rows.CheckSelected();
    ApplyRows();
}

void CPlayerDlg::OnUncheckSelected() {
    m_pList->TakeSelection(m_rows);
    if (m_rows.UncheckSelected()) {
        OnStop();
    }
    ApplyRows();
}

void CPlayerDlg::OnPlay() {
    ShowNotice(QString());
    bool resumed = false;
    const int row = m_rows.Play(&resumed);
    // A paused file is still open and its timer still runs, so resuming needs only SetPlay and the
    // new generation. Otherwise the row that Play chose is opened from its start.
    if (resumed) {
        m_pPlayWnd->SetPlay(m_rows.Forward());
        m_nOpenGeneration = static_cast<std::intptr_t>(m_pPlayWnd->Engine().OpenGeneration());
        ApplyRows();
        return;
    }
    OpenAndPlay(row);
}

// Brings the window back to rest: no open file, empty labels, slider at 0, speed and zoom 1. Audio
// and invert keep their setting. ApplyRows comes last because the buttons show the values reset
// before it.
void CPlayerDlg::OnStop() {
    StopPlayTimer();
    m_pPlayWnd->SetPause(true);
    m_nZoom = 1;
    m_pPlayWnd->StopPlay();
    m_bFileOpen = false;
    // An end notice already on its way no longer matches and cannot open the next file after a
    // stop.
    m_nOpenGeneration = -1;
    m_pControls->ClearFileLabels();
    m_pControls->Slider()->SetPos(0);
    m_nSpeed = 1;
    m_pPlayWnd->SetSpeed(1);
    m_rows.Stop();
    ApplyRows();
}

void CPlayerDlg::OnSpeed(int speed) {
    // Kept beside the engine's own speed, because each newly opened file is given m_nSpeed again.
    m_nSpeed = speed;
    m_pPlayWnd->SetSpeed(speed);
    ShowActiveButtons();
}

void CPlayerDlg::OnStep(bool forward) {
    if (!m_bFileOpen) {
        return;
    }
    // A step out of running play pauses first, so that the picture rests on the frame stepped to.
    if (m_rows.State() != kPlayPaused) {
        OnPause();
    }
    m_pPlayWnd->StepFrame(forward);
}

// A false answer from the rows means there is nothing to turn, and the play is left untouched.
// Otherwise it is paused with the timer stopped before SetPlay gives the new direction.
void CPlayerDlg::OnPlayDirection(bool forward) {
    if (!m_rows.PlayDirection(forward)) {
        return;
    }
    StopPlayTimer();
    m_pPlayWnd->SetPause(true);
    StartPlayTimer();
    m_pPlayWnd->SetPlay(forward);
    m_nOpenGeneration = static_cast<std::intptr_t>(m_pPlayWnd->Engine().OpenGeneration());
    ApplyRows();
}

// The file stays open and the timer is not stopped; OnPlay and OnStep rely on that.
void CPlayerDlg::OnPause() {
    m_rows.Pause();
    m_pPlayWnd->SetPause(true);
    ApplyRows();
}

void CPlayerDlg::OnZoom(int zoom) {
    if (!m_bFileOpen) {
        return;
    }
    m_nZoom = zoom;
    PlacePlayWindow();
    ShowActiveButtons();
}

void CPlayerDlg::OnSaveJpeg() {
    const QString written = m_pPlayWnd->SaveJpeg();
    // Without an open file there is nothing to save, so an empty answer is a fault only when one
    // is open.
    if (written.isEmpty() && m_bFileOpen) {
        ShowNotice(QStringLiteral("The snapshot could not be written"));
    }
}

void CPlayerDlg::OnInvert() {
    m_pPlayWnd->SetInvert(!m_pPlayWnd->Invert());
    ShowActiveButtons();
}

void CPlayerDlg::OnAudio() {
    // Turning audio on tries the device again if it is not open. Turning it off leaves the device
    // open; event() then just drops the audio blocks.
    if (!m_bAudioOn && !m_pAudio->IsOpen() && m_pAudio->Open(1, 8000, 2048) != 0) {
        // Still no device: audio stays off, and the line says why.
        ShowNotice(m_pAudio->ErrorText());
        ShowActiveButtons();
        return;
    }
    m_bAudioOn = !m_bAudioOn;
    ShowActiveButtons();
}

void CPlayerDlg::OnMaximise() {
    if (!m_bMaximised) {
        const QScreen* screen = this->screen();
        const QRect work =
            screen != nullptr ? screen->availableGeometry() : QRect(0, 0, kMinWidth, kMinHeight);
        m_bMaximised = true;
        // The mask has the size of the small window and would cut off everything beyond it.
        clearMask();
        setGeometry(work);
    } else {
        m_bMaximised = false;
        const QScreen* screen = this->screen();
        const QRect work =
            screen != nullptr ? screen->availableGeometry() : QRect(0, 0, kMinWidth, kMinHeight);
        // Restoring centres the window rather than going back to its former place. For a work area
        // of 1920 x 1040 at 0,0 the centre is 959,519, and taking off 541,375 puts the corner at
        // 418,144.
        setGeometry(QRect(work.center() - QPoint(kMinWidth / 2, kMinHeight / 2),
                          QSize(kMinWidth, kMinHeight)));
        setMask(RoundedRegion(kMinWidth, kMinHeight));
    }
    // Needed even if the size did not change: no resize event comes then, yet Layout depends on
    // the maximised flag.
    ApplyLayout();
    PlacePlayWindow();
}

void CPlayerDlg::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (column != 0) {
        return;
    }
    const int row = m_pList->RowOfItem(item);
    if (row < 0 || row >= m_rows.Count()) {
        return;
    }
    // The signal reports any change of the item, so only a box that differs from its row counts as
    // a click. ApplyRows then sets the box to what the rows decided; ShowRows blocks signals, so
    // this does not call itself again.
    if ((item->checkState(0) == Qt::Checked) != m_rows.At(row).checked) {
        m_rows.CheckBoxClicked(row);
    }
    ApplyRows();
}

// The rows are told whether the check box column was hit and answer with a negative row if nothing
// is to be opened. If the file fails, play goes on with the row that OpenFailed names.
void CPlayerDlg::OnItemDoubleClicked(QTreeWidgetItem* item, int column) {
    ShowNotice(QString());
    const int row = m_rows.DoubleClicked(m_pList->RowOfItem(item), column == 0);
    ApplyRows();
    if (row < 0) {
        return;
    }
    if (OpenListItem()) {
        m_rows.DoubleClickOpened();
        m_pPlayWnd->SetSpeed(m_nSpeed);
        m_pPlayWnd->SetPlay(m_rows.Forward());
        m_nOpenGeneration = static_cast<std::intptr_t>(m_pPlayWnd->Engine().OpenGeneration());
        ApplyRows();
    } else {
        OpenAndPlay(m_rows.OpenFailed());
    }
}

void CPlayerDlg::OnFileEnd(std::intptr_t generation) {
    // A notice from an earlier open or play (already handled, or overtaken
    // by the operator) must not skip a file.
    if (generation != m_nOpenGeneration) {
        return;
    }
    StopPlayTimer();
    // The same notice arriving twice is thus handled once; OpenAndPlay stores a new number if
    // another file opens.
    m_nOpenGeneration = -1;
    const int next = m_rows.FileEnded();
    ApplyRows();
    if (next >= 0) {
        OpenAndPlay(next);
    }
}

void CPlayerDlg::OnPosition(std::uint32_t time) {
    if (time != m_nLastShownTime) {
        m_nLastShownTime = time;
        m_pControls->ShowTime(time);
    }
    // The slider moves with every notice, the label above only when the time differs. Sequence 650
    // with base 500 puts it at 150.
    m_pControls->Slider()->SetPos(
        static_cast<int>(m_pPlayWnd->Engine().CurrentSequence() - m_nSliderBase));
}

bool CPlayerDlg::event(QEvent* e) {
    platform::NoticeEvent* n = platform::AsNotice(e);
    if (n == nullptr) {
        return QDialog::event(e);
    }
    // WParam carries the sender's address; notices from another sender are swallowed without
    // effect.
    const bool fromPlayWnd = n->WParam() == reinterpret_cast<platform::WPARAM>(m_pPlayWnd);
    switch (n->Message()) {
        case WM_LIVE_AUDIO: {
            // The block is taken over in every case, so it is freed here even when audio is off.
            std::unique_ptr<platform::NoticeBlock> block = n->TakeBlock();
            auto* audio = dynamic_cast<AudioBlock*>(block.get());
            if (fromPlayWnd && m_bAudioOn && audio != nullptr) {
                m_pAudio->PlayAudioBlock(audio->m_data);
            }
            return true;
        }
        case WM_LIVE_ZOOM:
            if (fromPlayWnd) {
                OnZoom(NextZoom(static_cast<int>(n->LParam())));
            }
            return true;
        case WM_PLAY_FILE_END:
            if (fromPlayWnd) {
                OnFileEnd(n->LParam());
            }
            return true;
        case WM_PLAY_POSITION:
            // A position sent before a stop may arrive after it and would fill the emptied time
            // label again.
            if (fromPlayWnd && m_bFileOpen) {
                OnPosition(static_cast<std::uint32_t>(n->LParam()));
            }
            return true;
        default:
            return true;
    }
}

// Swallows the blocked keys before a focused child acts on them, as a button would click on Space.
// isAncestorOf holds only within one window, so dialogs opened over this one keep their keys.
// Modifiers are not looked at.
bool CPlayerDlg::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w != nullptr && (w == this || isAncestorOf(w))) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                key == Qt::Key_Space || key == Qt::Key_F4) {
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// QDialog's own handler would close the window on Escape and click a default button on Enter.
void CPlayerDlg::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        key == Qt::Key_Space || key == Qt::Key_F4) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CPlayerDlg::mousePressEvent(QMouseEvent* e) {
    // The body drags the window, as its caption would.
    if (e->button() == Qt::LeftButton && windowHandle() != nullptr && !m_bMaximised) {
        windowHandle()->startSystemMove();
    }
    QDialog::mousePressEvent(e);
}
