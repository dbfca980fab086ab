/*
 * Uses one token store for both directions of contact with the viewer. StartWithToken puts an
 * issued token into the child's environment, and the callback built in Listen offers each incoming
 * frame to the same store before taking it as a request to show the window. The callback captures
 * this, so the object has to live as long as its listener can call back.
 */
#include "manager/main/CManagerLink.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

CManagerLink::CManagerLink() = default;

CManagerLink::~CManagerLink() = default;

platform::WindowLinkListener::ListenStatus CManagerLink::Listen(const QString& title,
                                                                QWidget* window) {
    m_pWindow = window;
    m_pListener = std::make_unique<platform::WindowLinkListener>(
        [this](const platform::WindowFrame& frame) -> std::uint32_t {
            std::uint32_t answer = 0;
            if (m_tokens.HandleFrame(frame, &answer)) {
                return answer;
            }
            if (m_pWindow != nullptr) {
                m_pWindow->showNormal();
                m_pWindow->raise();
                m_pWindow->activateWindow();
            }
            return 1;
        });
    return m_pListener->Listen(title);
}

bool CManagerLink::StartWithToken(const QString& program, const QString& argument,
                                  const QString& folder) {
    // Tested before Issue, so a program that cannot run uses up no token.
    if (!QFileInfo(program).isExecutable()) {
        return false;
    }
    const QString token = m_tokens.Issue();
    QProcess process;
    process.setProgram(program);
    process.setArguments({argument});
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty token adds no variable, and the program is started all the same.
    if (!token.isEmpty()) {
        env.insert(QString::fromLatin1(CLaunchToken::kEnvironmentName), token);
    }
    process.setProcessEnvironment(env);
    return process.startDetached();
}
