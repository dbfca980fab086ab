/*
 * Takes and gives back one hold on the session's screen saver over D-Bus. Inhibit keeps the cookie
 * from the service's reply and Release hands that same cookie back. Built without KX_HAVE_QTDBUS,
 * no hold is ever taken and Inhibit returns false.
 */
#include "viewer/main/CScreenSaverInhibitor.h"

#ifdef KX_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

namespace {
#ifdef KX_HAVE_QTDBUS
const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
#endif
}  // namespace

CScreenSaverInhibitor::~CScreenSaverInhibitor() {
    Release();
}

bool CScreenSaverInhibitor::Inhibit(const QString& application, const QString& reason) {
#ifdef KX_HAVE_QTDBUS
    // A repeated call while held returns true without asking again, since a new cookie would
    // overwrite the one Release needs.
    if (m_bHeld || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return m_bHeld;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kService), bus);
    if (!saver.isValid()) {
        return false;
    }
    QDBusReply<std::uint32_t> reply = saver.call(QStringLiteral("Inhibit"), application, reason);
    if (!reply.isValid()) {
        return false;
    }
    m_cookie = reply.value();
    m_bHeld = true;
    return true;
#else
    (void)application;
    (void)reason;
    return false;
#endif
}

void CScreenSaverInhibitor::Release() {
#ifdef KX_HAVE_QTDBUS
    if (!m_bHeld) {
        return;
    }
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kService), QDBusConnection::sessionBus());
    if (saver.isValid()) {
        saver.call(QStringLiteral("UnInhibit"), m_cookie);
    }
#endif
    // Cleared even when the service no longer answers, so a later Inhibit asks afresh.
    m_bHeld = false;
}
