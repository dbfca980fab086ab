/*
 * Hides the main window behind a password and brings it back. Lock puts up a tray icon or the
 * fallback window; the icon's double click, the menu command and the fallback's signal all reach
 * OnTrayNotify as the same message, which asks for the password, removes the icon and shows the
 * window.
 */
#include "viewer/main/CTrayLock.h"

#include "viewer/main/CUnlockWnd.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

const char kUnlockText[] = "잠금 해제";

bool& TrayAllowed() {
    static bool allowed = true;
    return allowed;
}

}  // namespace

void CTrayLock::SetTrayAllowed(bool allowed) {
    TrayAllowed() = allowed;
}

CTrayLock::CTrayLock(Hooks hooks, QIcon icon, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_icon(std::move(icon)) {
    // Built once and used for every lock; setContextMenu does not take ownership, so it stays with
    // m_pMenu.
    m_pMenu = std::make_unique<QMenu>();
    m_pMenu->setObjectName(QStringLiteral("menu_%1").arg(kMenuId));
    QAction* unlock = m_pMenu->addAction(QString::fromUtf8(kUnlockText));
    unlock->setObjectName(QStringLiteral("ctl_%1").arg(kUnlockCommand));
    connect(unlock, &QAction::triggered, this, [this] { OnTrayNotify(kWmLButtonDblClk); });
}

CTrayLock::~CTrayLock() {
    // Runs before the members are destroyed: m_pMenu is declared after m_pTray and would otherwise
    // go first, while the icon still used it.
    RemoveIcon();
}

bool CTrayLock::HasTrayIcon() const {
    return m_pTray != nullptr || m_pFallback != nullptr;
}

void CTrayLock::Lock(const QString& tip) {
    if (m_bLocked) {
        return;
    }
    if (m_hooks.hide) {
        m_hooks.hide();
    }
    const QString cut = tip.left(kTipLength);
    // Asked at each lock, so the choice follows whether a tray is there at that moment.
    if (TrayAllowed() && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pTray = std::make_unique<QSystemTrayIcon>(m_icon);
        m_pTray->setToolTip(cut);
        m_pTray->setContextMenu(m_pMenu.get());
        connect(m_pTray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) {
                        OnTrayNotify(kWmLButtonDblClk);
                    }
                });
        m_pTray->show();
    } else {
        m_pFallback = std::make_unique<CUnlockWnd>(cut);
        m_pFallback->setWindowIcon(m_icon);
        connect(m_pFallback.get(), &CUnlockWnd::unlockRequested, this,
                [this] { OnTrayNotify(kWmLButtonDblClk); });
        m_pFallback->show();
    }
    m_bLocked = true;
}

long CTrayLock::OnTrayNotify(long lParam) {
    if (lParam == kWmRButtonDown) {
        m_pMenu->popup(QCursor::pos());
        return 1;
    }
    // m_bAsking drops a double click that arrives while the prompt is open, so no second prompt
    // appears.
    if (lParam != kWmLButtonDblClk || m_bAsking) {
        return 1;
    }
    // When not locked, the prompt is skipped and the window is simply shown.
    if (m_bLocked) {
        m_bAsking = true;
        // Without an askPassword hook the answer counts as wrong and the lock stays.
        const bool ok = m_hooks.askPassword && m_hooks.askPassword();
        m_bAsking = false;
        if (!ok) {
            return 1;
        }
    }
    RemoveIcon();
    m_bLocked = false;
    if (m_hooks.show) {
        m_hooks.show();
    }
    return 1;
}

void CTrayLock::RemoveIcon() {
    if (m_pTray) {
        m_pTray->hide();
        m_pTray.reset();
    }
    if (m_pFallback) {
        m_pFallback->hide();
        m_pFallback.reset();
    }
}
