// Which filesystem a folder lies on, also before the folder exists.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/filesystem_id.h"

namespace {

TEST(FileSystemId, AFolderNotMadeYetCountsWhereItWouldBeMade) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The reference for the checks below: every path under the temporary folder must give this
    // same id.
    const auto here = platform::FileSystemId(dir.path());
    ASSERT_TRUE(here.has_value());
    // None of a, b, c or Record exists, so the answer has to come from the nearest folder above
    // them that does.
    EXPECT_EQ(platform::FileSystemId(dir.filePath(QStringLiteral("a/b/c/Record"))), here);
    // A file in the way of the path: the file's filesystem.
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(platform::FileSystemId(dir.filePath(QStringLiteral("plain/sub"))), here);
    // Relative paths count from the working folder.
    const QString cwd = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back below, before the
    // temporary folder is removed and before other tests resolve relative paths.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(platform::FileSystemId(QStringLiteral("x/y")), here);
    ASSERT_TRUE(QDir::setCurrent(cwd));

    EXPECT_TRUE(platform::SameFileSystem(dir.path(), dir.filePath(QStringLiteral("new"))));
    // An empty path has no filesystem, and an unknown side makes the comparison false.
    EXPECT_FALSE(platform::FileSystemId(QString()).has_value());
    EXPECT_FALSE(platform::SameFileSystem(QString(), dir.path()));
}

TEST(FileSystemId, AnotherMountIsAnotherFileSystem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // procfs is its own filesystem wherever the tests run.
    const auto proc = platform::FileSystemId(QStringLiteral("/proc"));
    ASSERT_TRUE(proc.has_value());
    EXPECT_NE(platform::FileSystemId(dir.path()), proc);
    // Walking up from a missing path must stop at /proc and not go on to the root.
    EXPECT_EQ(platform::FileSystemId(QStringLiteral("/proc/kx-not-there/Record")), proc);
    EXPECT_FALSE(platform::SameFileSystem(dir.path(), QStringLiteral("/proc/kx/Record")));
}

TEST(FileSystemId, AnUnsearchableFolderIsUnknownNotItsParent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read without execute lets names be listed, but nothing inside can be looked up.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner));
    // Root ignores permission bits, so the probe file can be created there and the test would
    // prove nothing.
    if (QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "folder permissions do not hold for this user";
    }
    EXPECT_FALSE(platform::FileSystemId(locked + QStringLiteral("/inside")).has_value());
    // Gives the owner full access again so that QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
