// The manager's end of the window link: it listens under the window's title
// so that the viewer finds a running manager (and brings it forward), and it
// answers for the one-time tokens it handed to the viewers it started.
#pragma once

#include "common/CLaunchToken.h"
#include "platform/window_link.h"

#include <QString>

#include <memory>

class QWidget;

class CManagerLink {
public:
    CManagerLink();
    ~CManagerLink();
    CManagerLink(const CManagerLink&) = delete;
    CManagerLink& operator=(const CManagerLink&) = delete;

    // Listens as `title`; any message that is not a token question brings
    // `window` forward.
    platform::WindowLinkListener::ListenStatus Listen(const QString& title, QWidget* window);

    // Starts `program` with its one argument and a fresh token in its
    // environment; false when it could not be started.
    bool StartWithToken(const QString& program, const QString& argument, const QString& folder);

    CLaunchToken& Tokens() { return m_tokens; }

private:
    CLaunchToken m_tokens;
    std::unique_ptr<platform::WindowLinkListener> m_pListener;
    QWidget* m_pWindow = nullptr;
};
