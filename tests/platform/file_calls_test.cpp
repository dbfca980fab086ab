/*
 * Checks calls on folders, permission bits, write access and disk space inside a temporary folder,
 * with stat as an independent witness for the modes. Failure counts as much as success here: a
 * missing path or an existing folder must be reported by false or an empty optional.
 */
#include "platform/file_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The result of a failed stat has bits outside 07777, so it cannot equal a real mode.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return 0xFFFF;
    }
    return st.st_mode & 07777;
}

TEST(FileCalls, MakeFolderMakesOneFolderWithTheModeLessTheUmask) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The umask belongs to the whole process. It is set to a known value, the results are kept in
    // variables, and the old value is back before the first check.
    const mode_t old = ::umask(022);
    const QString folder = dir.filePath(QStringLiteral("links"));
    const bool made = platform::MakeFolder(folder, 0700);
    const bool wide = platform::MakeFolder(dir.filePath(QStringLiteral("wide")), 0777);
    const bool again = platform::MakeFolder(folder, 0700);
    const bool deep = platform::MakeFolder(dir.filePath(QStringLiteral("a/b")), 0700);
    ::umask(old);
    EXPECT_TRUE(made);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(wide);
    // 0777 without the bits of 022 is 0755; 0700 has none of those bits and came through whole.
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("wide"))), 0755u);
    EXPECT_FALSE(again) << "something is there already";
    EXPECT_FALSE(deep) << "parents are not made";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a"))));
}

TEST(FileCalls, SetFileModeSetsExactBitsAndFailsWhereNothingIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The modes add bits for group and others and take them away again, so both directions of a
    // change are covered.
    for (const unsigned mode : {0700u, 0750u, 0711u, 0700u}) {
        EXPECT_TRUE(platform::SetFileMode(folder, mode));
        EXPECT_EQ(ModeOf(folder), mode);
    }
    EXPECT_FALSE(platform::SetFileMode(dir.filePath(QStringLiteral("missing")), 0700));
}

TEST(FileCalls, CanWriteIsTrueForAWritableFolderAndFalseWhereNothingIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(platform::CanWrite(dir.path()));
    EXPECT_FALSE(platform::CanWrite(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(platform::CanWrite(QString()));
}

TEST(FileCalls, DiskSpaceOfGivesTheFilesystemsSizeForAnExistingPathOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto space = platform::DiskSpaceOf(dir.path());
    ASSERT_TRUE(space);
    EXPECT_GT(space->total, 0u);
    // Only the upper bound is checked, since a full disk may have nothing available.
    EXPECT_LE(space->available, space->total);
    EXPECT_FALSE(platform::DiskSpaceOf(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(platform::DiskSpaceOf(QString()));
}

}  // namespace
