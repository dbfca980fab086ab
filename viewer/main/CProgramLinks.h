// The viewer's links with the other programs of the suite. The manager and
// the backup program are started from here (or raised when they run); the
// manager gets a launch token so it may call the viewer back. What the
// others send to the viewer's title arrives here too: the token handshake,
// a tray restore or a raise (posted to the main window, so the sender never
// waits for a password prompt), and the manager's server list changes.
#pragma once

#include "common/CLaunchToken.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
namespace platform {
class WindowLinkListener;
struct WindowFrame;
}  // namespace platform

class CProgramLinks {
public:
    struct Hooks {
        // A server list change from the manager; false when not taken.
        std::function<bool(const QByteArray& data)> serverChange;
        // The viewer is closing: server list changes are refused.
        std::function<bool()> closing;
    };

    // window: where tray notices are posted and message boxes shown;
    // title: the viewer's own, which the others find it by.
    CProgramLinks(QWidget* window, QString title, QString programFolder, Hooks hooks);
    ~CProgramLinks();

    // Starts answering what is sent to the viewer's title.
    void Listen();
    // Raises the program with that title, or starts `file` of the program
    // folder; a missing program is said with the UI text `missingText`.
    void StartSibling(const QString& title, const QString& file, const QStringList& args,
                      bool withToken, int missingText);

private:
    std::uint32_t OnWindowLink(const platform::WindowFrame& frame);

    QWidget* m_window;
    QString m_strTitle;
    QString m_strProgramFolder;
    Hooks m_hooks;
    CLaunchToken m_launchTokens;
    std::unique_ptr<platform::WindowLinkListener> m_pLink;
};
