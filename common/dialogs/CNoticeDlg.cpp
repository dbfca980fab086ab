/*
 * Runs a modal notice that counts itself down. ShowNotice stores texts and duration, lets the
 * observer at the dialog and enters exec; the first show event then runs InitDialog, which moves
 * the stored values into the controls and starts the ticking. OnTimer steps the bar until the
 * duration is used up and then ends the dialog through done, as Esc does. The ticks come from
 * m_timer, or from a step timer if one was handed in before the first show.
 */
#include "common/dialogs/CNoticeDlg.h"

#include "platform/colorref.h"
#include "platform/tick_timer.h"
#include "uictrl/CKCBusyProgressCtrl.h"
#include "uictrl/CPrefsStatic.h"
#include "uictrl/UtrixSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

// A local static is built on first use, so SetObserver does not depend on the order in which other
// statics are initialised.
CNoticeDlg::Observer& TheObserver() {
    static CNoticeDlg::Observer observer;
    return observer;
}

struct CaptionFace {
    const char* face;
    int charset;
};

// The caption's face follows the system's language, as the programs' fonts do.
CaptionFace FaceForLanguage() {
    switch (QLocale::system().language()) {
        case QLocale::Japanese:
            return {"MS UI Gothic", 128};
        case QLocale::Korean:
            return {"굴림", 129};
        default:
            return {"Verdana", 1};
    }
}

}  // namespace

CNoticeDlg::CNoticeDlg(const Params& params, QWidget* parent) : QDialog(parent), m_params(params) {
    setObjectName(QStringLiteral("dlg_%1").arg(params.dialogId));
    setModal(true);
    setFixedSize(320, 150);

    m_pCaption = new CPrefsStatic(this);
    utrix::SetControlId(m_pCaption, IDC_CAPTION);
    m_pCaption->setFixedHeight(34);
    m_pBlocks = new CKCBusyProgressCtrl(10, 0, this);
    utrix::SetControlId(m_pBlocks, IDC_BLOCKS);
    m_pBlocks->setFixedHeight(18);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(m_pCaption);
    for (int i = 0; i < 3; ++i) {
        m_pLines[i] = new QLabel(this);
        utrix::SetControlId(m_pLines[i], IDC_LINE1 + i);
        m_pLines[i]->setAlignment(Qt::AlignCenter);
        m_pLines[i]->setAutoFillBackground(false);
        m_pLines[i]->setAttribute(Qt::WA_TranslucentBackground);
        QPalette pal = m_pLines[i]->palette();
        pal.setColor(QPalette::WindowText, platform::ColorrefToQColor(kLineColour));
        m_pLines[i]->setPalette(pal);
        layout->addWidget(m_pLines[i]);
    }
    // The outer layout has no side margins, so that the caption band reaches both edges; the bar
    // needs this row of its own to be inset.
    auto* barRow = new QVBoxLayout;
    barRow->setContentsMargins(12, 0, 12, 0);
    barRow->addWidget(m_pBlocks);
    layout->addLayout(barRow);

    m_timer.setInterval(static_cast<int>(kTickMs));
    connect(&m_timer, &QTimer::timeout, this, &CNoticeDlg::OnTimer);
}

CNoticeDlg::~CNoticeDlg() {
    // The step timer is not owned and its callback holds this dialog, so it must not tick on after
    // the dialog is gone.
    StopTimer();
}

void CNoticeDlg::SetTexts(const QString& title, const QString& line1, const QString& line2,
                          const QString& line3) {
    m_strTitle = title;
    m_strLine[0] = line1;
    m_strLine[1] = line2;
    m_strLine[2] = line3;
}

void CNoticeDlg::SetObserver(Observer observer) {
    TheObserver() = std::move(observer);
}

void CNoticeDlg::ShowNotice(const Params& params, const QString& title, const QString& line1,
                            const QString& line2, const QString& line3, int milliseconds) {
    CNoticeDlg dlg(params, nullptr);
    dlg.SetTexts(title, line1, line2, line3);
    dlg.SetDuration(milliseconds);
    if (TheObserver()) {
        TheObserver()(dlg);
    }
    dlg.exec();
}

void CNoticeDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event must not put the counter back to 1 or start the timer again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        InitDialog();
    }
}

void CNoticeDlg::InitDialog() {
    const CaptionFace face = FaceForLanguage();
    m_pCaption->m_textColor =
        platform::QColorToColorref(QApplication::palette().color(QPalette::Button));
    m_pCaption->m_fontWeight = 700;
    m_pCaption->m_fontHeight = m_params.captionFontHeight;
    m_pCaption->m_fontName = QString::fromUtf8(face.face);
    m_pCaption->m_fontCharset = face.charset;
    m_pCaption->SetConstantText(QString::fromLatin1(kConstantText));
    m_pCaption->setText(m_strTitle);
    setWindowTitle(m_strTitle);

    // Whole seconds only: 5000 ms gives a range of 0 to 5 in five steps, 2500 ms gives two.
    const int seconds = m_nDuration / 1000;
    m_pBlocks->Reset();
    m_pBlocks->SetColBlockFaceHi(0xFFFFFF);
    m_pBlocks->SetRange(0, seconds);
    m_pBlocks->SetMode(CKCBusyProgressCtrl::kProgress);
    m_pBlocks->SetNumSteps(seconds);
    m_pBlocks->SetTextShow(1);
    m_pBlocks->update();

    for (int i = 0; i < 3; ++i) {
        m_pLines[i]->setText(m_strLine[i]);
        m_pLines[i]->setVisible(!m_strLine[i].isEmpty());
    }
    m_nCounter = 1;
    if (m_pStepTimer != nullptr) {
        m_pStepTimer->Start(kTickMs, [this] { OnTimer(); });
    } else {
        m_timer.start();
    }
}

void CNoticeDlg::OnTimer() {
    // The counter is the number of the tick being handled. With 3000 ms, ticks 1 and 2 step the
    // bar and tick 3 closes the notice; 2500 ms also ends on tick 3, so a part second is rounded
    // up. The product is taken in long long because near the largest int durations it would
    // overflow an int.
    if (static_cast<long long>(m_nCounter) * 1000 < m_nDuration) {
        ++m_nCounter;
        m_pBlocks->StepIt();
        return;
    }
    StopTimer();
    done(IDOK);
}

void CNoticeDlg::StopTimer() {
    m_timer.stop();
    if (m_pStepTimer != nullptr) {
        m_pStepTimer->Stop();
    }
}

void CNoticeDlg::done(int result) {
    // Esc comes here with the timer still running; stopping it first keeps a late tick from ending
    // the dialog a second time.
    StopTimer();
    QDialog::done(result);
}

void CNoticeDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            event->accept();
            done(IDCANCEL);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
