// Checks of the modes a private file is made with: the file the owner's
// alone, the folders made for it too, and a folder that was there (a shared
// 1777 one such as /tmp included) left as it was.
#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace kxtest {

// The permission bits of a file or folder (07777).
inline mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// Sets the process's umask while alive: modes must not depend on it.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_previous;
};

// A fresh temporary folder for a private file, with a folder "shared" of
// mode 1777 in it when asked for.
class ModeFolder {
public:
    explicit ModeFolder(bool sharedFolder) : m_shared(sharedFolder) {
        if (!m_dir.isValid()) {
            return;
        }
        if (m_shared) {
            const QString shared = FilePath(QStringLiteral("shared"));
            if (!QDir().mkdir(shared) ||
                ::chmod(QFile::encodeName(shared).constData(), 01777) != 0) {
                return;
            }
        }
        m_topMode = ModeOf(m_dir.path());
        m_ready = true;
    }

    // False when the folder could not be made as asked.
    bool IsReady() const { return m_ready; }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& relative) const { return m_dir.filePath(relative); }

    // After `file` was made: it is 0600, each folder of `made` ("a/b": a,
    // then a/b) is 0700, and the folder and "shared" keep their modes.
    void ExpectPrivateFile(const QString& file, const char* made) const {
        EXPECT_EQ(ModeOf(file), 0600u);
        EXPECT_EQ(ModeOf(m_dir.path()), m_topMode);
        if (m_shared) {
            EXPECT_EQ(ModeOf(FilePath(QStringLiteral("shared"))), 01777u);
        }
        QString folder;
        for (const QString& part :
             QString::fromLatin1(made).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            folder += (folder.isEmpty() ? QString() : QStringLiteral("/")) + part;
            EXPECT_EQ(ModeOf(FilePath(folder)), 0700u) << folder.toStdString();
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_shared;
    mode_t m_topMode = 0;
    bool m_ready = false;
};

}  // namespace kxtest
