/*
 * Starts or raises the suite's other programs and answers the frames they send to the viewer's
 * title. StartSibling first tries a raise and launches the program only when nobody listens under
 * its title. Incoming frames pass through OnWindowLink, where the launch tokens come first, then
 * restore requests, then server list changes. Listen must be called before any frame can arrive.
 */
#include "viewer/main/CProgramLinks.h"

#include "common/db/CUiStringTable.h"
#include "platform/notice.h"
#include "platform/window_link.h"
#include "viewer/main/CTrayLock.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

CProgramLinks::CProgramLinks(QWidget* window, QString title, QString programFolder, Hooks hooks)
    : m_window(window),
      m_strTitle(std::move(title)),
      m_strProgramFolder(std::move(programFolder)),
      m_hooks(std::move(hooks)) {}

// Defined here because the header only forward-declares WindowLinkListener, and unique_ptr needs
// the complete type to delete it.
CProgramLinks::~CProgramLinks() = default;

void CProgramLinks::Listen() {
    // The callback keeps this pointer, so the object must stay where it is. The listener is the
    // last member and is therefore destroyed first, before the members its callback uses.
    m_pLink = std::make_unique<platform::WindowLinkListener>(
        [this](const platform::WindowFrame& frame) { return OnWindowLink(frame); });
    m_pLink->Listen(m_strTitle);
}

void CProgramLinks::StartSibling(const QString& title, const QString& file, const QStringList& args,
                                 bool withToken, int missingText) {
    const platform::WindowLinkReply reply =
        platform::SendWindowCopyData(title, 0, CLaunchToken::kRaiseDwData, QByteArray(), 2000);
    // Any other status, not just a good answer, counts as a running program, so no second copy is
    // started.
    if (reply.status != platform::WindowLinkStatus::NoListener) {
        return;
    }
    const QString path = m_strProgramFolder + file;
    if (!QFileInfo(path).isExecutable()) {
        QMessageBox box(QMessageBox::Information, m_strTitle, UiText(missingText), QMessageBox::Ok,
                        m_window);
        box.setObjectName(QStringLiteral("msg_sibling"));
        box.exec();
        return;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    process.setWorkingDirectory(m_strProgramFolder);
    if (withToken) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(CLaunchToken::kEnvironmentName), m_launchTokens.Issue());
        process.setProcessEnvironment(env);
    }
    process.startDetached();
}

std::uint32_t CProgramLinks::OnWindowLink(const platform::WindowFrame& frame) {
    std::uint32_t answer = 0;
    if (m_launchTokens.HandleFrame(frame, &answer)) {
        return answer;
    }
    if (frame.dwData == WM_TRAY_NOTIFY || frame.dwData == CLaunchToken::kRaiseDwData) {
        // Answered at once: the restore may ask for the password, and the
        // other program must not wait for that.
        long lParam = kWmLButtonDblClk;
        // Four bytes are read as a little-endian number: 3, 2, 0, 0 gives 3 + 2 * 256 = 515. With
        // any other size the double-click stands.
        if (frame.dwData == WM_TRAY_NOTIFY && frame.data.size() == 4) {
            lParam = static_cast<std::int32_t>(
                static_cast<std::uint8_t>(frame.data[0]) |
                (static_cast<std::uint8_t>(frame.data[1]) << 8) |
                (static_cast<std::uint8_t>(frame.data[2]) << 16) |
                (static_cast<std::uint32_t>(static_cast<std::uint8_t>(frame.data[3])) << 24));
        }
        platform::PostNotice(m_window, WM_TRAY_NOTIFY, 0, lParam);
        return 1;
    }
    if ((m_hooks.closing && m_hooks.closing()) || !m_hooks.serverChange) {
        return 0;
    }
    return m_hooks.serverChange(frame.data) ? 1 : 0;
}
