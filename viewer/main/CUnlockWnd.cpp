/*
 * Shows a label and one button whose click goes out as unlockRequested; close events are refused,
 * so the window goes only when its owner hides or deletes it.
 */
#include "viewer/main/CUnlockWnd.h"

#include "uictrl/UtrixSupport.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The tray menu's one item.
const char kUnlockText[] = "잠금 해제";

}  // namespace

// With CustomizeWindowHint only the decorations named here are asked for: a title bar, but no
// close button.
CUnlockWnd::CUnlockWnd(const QString& tip, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("dlg_%1").arg(kDialogId));
    setWindowTitle(QStringLiteral("Kestrin"));
    auto* label = new QLabel(tip, this);
    label->setWordWrap(true);
    m_pUnlock = new QPushButton(QString::fromUtf8(kUnlockText), this);
    utrix::SetControlId(m_pUnlock, kUnlockCommand);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pUnlock);
    connect(m_pUnlock, &QPushButton::clicked, this, &CUnlockWnd::unlockRequested);
}

void CUnlockWnd::closeEvent(QCloseEvent* event) {
    // Closing it would leave the viewer with no way back.
    event->ignore();
}
