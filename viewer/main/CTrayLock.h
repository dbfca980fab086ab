// The main window's lock: the window goes, a tray icon (or, with no tray,
// the small unlock window) stays, and only the program password brings the
// window back. A second start of the viewer reaches the same entry with a
// double click notice.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CUnlockWnd;
class QMenu;
class QSystemTrayIcon;

// The tray icon's notice to the main window, also sent by a second copy of
// the viewer; lParam the mouse message.
constexpr unsigned WM_TRAY_NOTIFY = 0x0400 + 997;
constexpr long kWmLButtonDblClk = 0x0203;
constexpr long kWmRButtonDown = 0x0204;

class CTrayLock : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kTrayIconId = 15000;
    static constexpr int kMenuId = 386;
    static constexpr int kUnlockCommand = 32771;
    // The tray tip holds 127 characters.
    static constexpr int kTipLength = 127;

    struct Hooks {
        // Hides the main window and the current tab's windows.
        std::function<void()> hide;
        // Shows the main window and lays out the current tab again.
        std::function<void()> show;
        // The password prompt for unlocking; true for a match.
        std::function<bool()> askPassword;
    };

    CTrayLock(Hooks hooks, QIcon icon, QObject* parent = nullptr);
    ~CTrayLock() override;

    // Button 1119.
    void Lock(const QString& tip);
    // WM_TRAY_NOTIFY; returns 1.
    long OnTrayNotify(long lParam);

    bool IsLocked() const { return m_bLocked; }
    // The icon or the fallback window is up.
    bool HasTrayIcon() const;
    CUnlockWnd* FallbackWindow() const { return m_pFallback.get(); }
    QMenu* Menu() const { return m_pMenu.get(); }

    // Tests and headless runs: the tray counts as absent.
    static void SetTrayAllowed(bool allowed);

private:
    void RemoveIcon();

    Hooks m_hooks;
    QIcon m_icon;
    bool m_bLocked = false;
    bool m_bAsking = false;
    std::unique_ptr<QSystemTrayIcon> m_pTray;
    std::unique_ptr<QMenu> m_pMenu;
    std::unique_ptr<CUnlockWnd> m_pFallback;
};
