/*
 * Asks the user for a folder and sorts the answer into a result code. Show hands the title, style
 * and shared start folder to the hook when one is set, else to Qt's directory dialog, and both
 * reply with the same Answer. The start folder belongs to the whole process and is read and
 * written under a mutex; title, style and display name belong to each object.
 */
#include "uictrl/CXSBrowseFolder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace {

std::mutex g_mutex;

QString& SharedInitPath() {
    static QString path;
    return path;
}

CXSBrowseFolder::Runner& RunnerHook() {
    static CXSBrowseFolder::Runner runner;
    return runner;
}

CXSBrowseFolder::Answer RunDialog(QWidget* owner, const QString& title, const QString& initialPath,
                                  std::uint32_t) {
    // An empty initial path lets the dialog open at its own default place.
    const QUrl url = QFileDialog::getExistingDirectoryUrl(
        owner, title, initialPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(initialPath),
        QFileDialog::ShowDirsOnly);
    if (url.isEmpty()) {
        return {};
    }
    // A chosen place that is no local file still counts as accepted but carries an empty path,
    // which Show turns into RET_NOPATH.
    return {true, url.isLocalFile() ? url.toLocalFile() : QString()};
}

}  // namespace

std::uint32_t CXSBrowseFolder::ModifyStyle(std::uint32_t add, std::uint32_t remove) {
    // Bits are removed before others are added, so a bit in both arguments ends up set: 0x5 with
    // add 0x2 and remove 0x3 gives 0x6.
    m_style = (m_style & ~remove) | add;
    return m_style;
}

void CXSBrowseFolder::SetTitle(const QString& title) {
    if (!title.isNull()) {
        m_title = title.left(259);
    }
}

void CXSBrowseFolder::SetInitPath(const QString& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SharedInitPath() = path;
}

QString CXSBrowseFolder::GetInitPath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return SharedInitPath().left(259);
}

void CXSBrowseFolder::SetRunner(Runner runner) {
    RunnerHook() = std::move(runner);
}

CXSBrowseFolder::retCode CXSBrowseFolder::Show(QWidget* owner, QString* path) {
    if (path == nullptr) {
        return RET_NOPATH;
    }
    const Runner& hook = RunnerHook();
    const Answer answer = hook ? hook(owner, m_title, GetInitPath(), m_style)
                               : RunDialog(owner, m_title, GetInitPath(), m_style);
    if (!answer.accepted) {
        return RET_CANCEL;
    }
    if (answer.path.isEmpty()) {
        return RET_NOPATH;
    }
    m_displayName = QFileInfo(answer.path).fileName();
    *path = answer.path;
    return RET_OK;
}
