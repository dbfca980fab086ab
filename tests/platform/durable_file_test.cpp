/*
 * Exercises a class that owns a POSIX descriptor, using regular files, a symbolic link, a fifo and
 * a pipe. Its calls report success as a bool, and a failed open leaves the reason in errno. Files
 * are prepared and checked through QFile and plain system calls, so that the class is not judged
 * by its own reading alone. Ownership of the descriptor moves with the object, and the last owner
 * closes it.
 */
#include "platform/durable_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::DurableFile;
using Bytes = std::vector<std::uint8_t>;

// The length stops at the terminating zero, so the zero is not among the bytes.
Bytes Of(const char* text) {
    return Bytes(text, text + std::char_traits<char>::length(text));
}

// A file that cannot be opened gives the same empty result as an empty file.
Bytes Contents(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = f.readAll();
    return Bytes(all.begin(), all.end());
}

// Uses EXPECT because an ASSERT can only stand in a function that returns nothing.
std::uint64_t SizeOf(const DurableFile& file) {
    std::uint64_t size = 0;
    EXPECT_TRUE(file.Size(&size));
    return size;
}

// F_GETFD changes nothing and fails for a number that is not open. The answer means something only
// while no other open can have taken the number again.
bool IsOpenDescriptor(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(DurableFileTest, TransfersAtAPlaceAndAtTheCurrentPosition) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.kvx"));
    DurableFile file;
    ASSERT_TRUE(file.Open(path, DurableFile::Access::CreateReadWrite));
    ASSERT_TRUE(file.IsRegularFile());

    const Bytes head = Of("HEAD");
    const Bytes body = Of("frames");
    ASSERT_TRUE(file.Write(head.data(), head.size()));
    ASSERT_TRUE(file.Write(body.data(), body.size()));
    // A write at a place leaves the current position where it was.
    ASSERT_TRUE(file.WriteAt(0, Of("he").data(), 2));
    // The position is still 10, behind HEAD and frames, so this byte becomes the eleventh.
    ASSERT_TRUE(file.Write(Of("!").data(), 1));
    EXPECT_EQ(SizeOf(file), 11u);

    Bytes back(11);
    ASSERT_TRUE(file.ReadAt(0, back.data(), back.size()));
    EXPECT_EQ(back, Of("heADframes!"));
    // A read that would run past the end fails rather than come back short.
    EXPECT_FALSE(file.ReadAt(8, back.data(), 4));

    ASSERT_TRUE(file.Truncate(4));
    // The position stood at 11 before the cut; a write there would leave a gap of zeros behind the
    // four bytes kept.
    ASSERT_TRUE(file.Seek(4));
    ASSERT_TRUE(file.Write(Of("++").data(), 2));
    ASSERT_TRUE(file.Sync());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Contents(path), Of("heAD++"));

    // Reopening for update keeps the bytes; creating again empties the file.
    ASSERT_TRUE(file.Open(path, DurableFile::Access::ReadWrite));
    EXPECT_EQ(SizeOf(file), 6u);
    // The object still holds the file from the open before; Open works in that state too.
    ASSERT_TRUE(file.Open(path, DurableFile::Access::CreateWrite));
    EXPECT_EQ(SizeOf(file), 0u);
}

TEST(DurableFileTest, OpeningTellsWhyItFailed) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const QString target = dir.filePath(QStringLiteral("key"));
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    {
        // The inner scope closes the file, so its byte is written before the file is opened by
        // other means.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("k");
    }
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    DurableFile file;
    for (const auto access : {DurableFile::Access::Read, DurableFile::Access::ReadNoLink,
                              DurableFile::Access::ReadWrite}) {
        // Cleared first, so that ENOENT can only come from this open.
        errno = 0;
        EXPECT_FALSE(file.Open(missing, access));
        EXPECT_EQ(errno, ENOENT);
    }
    // ReadWrite was among the modes tried, and it must not create the file.
    EXPECT_FALSE(QFile::exists(missing));

    // A plain Read follows the link to its target; ReadNoLink refuses the same path.
    EXPECT_TRUE(file.Open(link, DurableFile::Access::Read));
    errno = 0;
    EXPECT_FALSE(file.Open(link, DurableFile::Access::ReadNoLink));
    EXPECT_EQ(errno, ELOOP);
    // The object held the link's target just before, so a failed open also leaves it without the
    // earlier file.
    EXPECT_FALSE(file.IsOpen());

    // A fifo with no writer would block an ordinary open for ever.
    ASSERT_TRUE(file.Open(fifo, DurableFile::Access::ReadNoLink));
    // Opening a fifo succeeds, so this question is how a caller tells it from a regular file.
    EXPECT_FALSE(file.IsRegularFile());

    EXPECT_TRUE(DurableFile::SyncFolder(dir.path()));
    EXPECT_FALSE(DurableFile::SyncFolder(missing));
    EXPECT_FALSE(DurableFile::SyncFolder(target));
}

TEST(DurableFileTest, ReadUpToGoesOnAfterShortReadsAndStopsAtTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    DurableFile reader(ends[0]);
    // Two pieces: the first read can only see the first one.
    std::thread writer([fd = ends[1]] {
        // This object owns the write end and closes it when the thread ends. Without that the
        // reader would see no end of data and would wait for the other 9 of its 16 bytes.
        DurableFile out(fd);
        (void)out.Write(Of("abc").data(), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        (void)out.Write(Of("defg").data(), 4);
    });
    std::array<std::uint8_t, 16> buffer{};
    // A value no right answer can have, so a count that was never set would show.
    std::size_t got = 99;
    EXPECT_TRUE(reader.ReadUpTo(buffer.data(), buffer.size(), &got));
    // Joined before the ASSERT, because returning with a thread still joinable would end the whole
    // program.
    writer.join();
    ASSERT_EQ(got, 7u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 7), Of("abcdefg"));

    // Reading past the end gives nothing, and no failure.
    EXPECT_TRUE(reader.ReadUpTo(buffer.data(), buffer.size(), &got));
    EXPECT_EQ(got, 0u);
}

TEST(DurableFileTest, TheDescriptorIsClosedOnceByItsLastOwner) {
    QTemporaryDir dir;
    DurableFile first;
    ASSERT_TRUE(first.Open(dir.filePath(QStringLiteral("f")), DurableFile::Access::CreateWrite));
    const int fd = first.Descriptor();
    DurableFile second(std::move(first));
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): checks the move
    // Closing an object that owns nothing succeeds, and it must not touch the descriptor that
    // second now holds.
    EXPECT_TRUE(first.Close());
    ASSERT_TRUE(IsOpenDescriptor(fd));
    {
        // At the end of this scope third is the only owner, so its destructor is what closes the
        // descriptor.
        DurableFile third;
        third = std::move(second);
        EXPECT_EQ(third.Descriptor(), fd);
        EXPECT_TRUE(IsOpenDescriptor(fd));
    }
    EXPECT_FALSE(IsOpenDescriptor(fd));
}

}  // namespace
