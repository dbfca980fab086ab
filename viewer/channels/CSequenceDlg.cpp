#include "viewer/channels/CSequenceDlg.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/channels/CSequencing.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

namespace {

enum TextId { kTextCaption = 44, kTextWait = 45, kTextPage = 46, kTextStart = 47 };

template <typename W>
W* Control(W* w, int id) {
    utrix::SetControlId(w, id);
    return w;
}

}  // namespace

CSequenceDlg::CSequenceDlg(QWidget* parent, Hooks hooks)
    : QDialog(parent), m_hooks(std::move(hooks)) {
    // QDialog turns a window type of 0 into Qt::Dialog; the dialog sits in
    // the main window's panel place, not in a window of its own.
    if (parent != nullptr) {
        setWindowFlags(Qt::Widget);
    }
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    setWindowTitle(QStringLiteral("순환"));
    setAutoFillBackground(true);
    // 335 x 38 dialog units.
    resize(592, 80);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(6, 6, 580, 68);
    m_pWaitLabel = Control(new QLabel(QStringLiteral("대기 시간"), this), 1147);
    m_pWaitLabel->setGeometry(16, 28, 110, 22);
    m_pWait = Control(new QLineEdit(QStringLiteral("3"), this), 1118);
    m_pWait->setGeometry(128, 26, 44, 24);
    m_pSpin = Control(new QScrollBar(Qt::Vertical, this), 1121);
    m_pSpin->setGeometry(172, 26, 16, 24);
    // Up counts up, as the spin control next to an edit does.
    m_pSpin->setInvertedControls(true);
    m_pSpin->setInvertedAppearance(true);
    m_pSpin->setValue(3);
    m_pPageLabel = Control(new QLabel(QStringLiteral("Page"), this), 1148);
    m_pPageLabel->setGeometry(206, 28, 70, 22);
    for (int t = 0; t < kTabs; ++t) {
        auto* check = Control(new QCheckBox(QString::number(t + 1), this), 1122 + t);
        check->setGeometry(278 + t * 44, 28, 42, 22);
        m_pCheck[static_cast<std::size_t>(t)] = check;
    }
    m_pStart = Control(new QPushButton(QStringLiteral("Start"), this), 1127);
    m_pStart->setGeometry(500, 24, 78, 30);
    connect(m_pStart, &QPushButton::clicked, this, &CSequenceDlg::OnStart);
    connect(m_pSpin, &QScrollBar::valueChanged, this,
            [this](int v) { m_pWait->setText(QString::number(v)); });
    connect(m_pWait, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto wait = CSequencing::ParseWait(text)) {
            const QSignalBlocker block(m_pSpin);
            m_pSpin->setValue(*wait);
        }
    });
}

void CSequenceDlg::OnInitDialog() {
    setWindowTitle(UiText(kTextCaption));
    m_pWaitLabel->setText(UiText(kTextWait));
    m_pPageLabel->setText(UiText(kTextPage));
    m_pStart->setText(UiText(kTextStart));
    m_pSpin->setRange(CSequencing::kMinWait, CSequencing::kMaxWait);
    m_pSpin->setValue(m_nWait);
    m_nTab.fill(false);
}

void CSequenceDlg::OnStart() {
    const auto wait = CSequencing::ParseWait(m_pWait->text());
    if (!wait) {
        const QString text = QStringLiteral("Please enter an integer between %1 and %2.")
                                 .arg(CSequencing::kMinWait)
                                 .arg(CSequencing::kMaxWait);
        if (m_hooks.invalidWait) {
            m_hooks.invalidWait(text);
        } else {
            QMessageBox::warning(this, windowTitle(), text);
        }
        m_pWait->setFocus();
        m_pWait->selectAll();
        return;
    }
    m_nWait = *wait;
    std::array<bool, kTabs> ticked{};
    bool any = false;
    for (int t = 0; t < kTabs; ++t) {
        ticked[static_cast<std::size_t>(t)] = m_pCheck[static_cast<std::size_t>(t)]->isChecked();
        any = any || ticked[static_cast<std::size_t>(t)];
    }
    if (!any) {
        hide();
        return;
    }
    m_nTab = ticked;
    if (m_hooks.startSequence) {
        m_hooks.startSequence(m_nTab, m_nWait);
    }
    hide();
}

void CSequenceDlg::keyPressEvent(QKeyEvent* e) {
    // Esc hides the dialog; it is never ended, so it keeps its settings.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OnStart();
        return;
    }
    QDialog::keyPressEvent(e);
}
