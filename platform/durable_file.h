// A file read and written in whole transfers, for files whose bytes must
// reach the disk as written: recordings and their index side files, the
// private key files, the settings. A short transfer or an interrupted call
// is continued; any other failure gives false with errno telling why, so the
// caller can report it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {

class DurableFile {
public:
    enum class Access {
        Read,             // an existing file
        ReadWrite,        // an existing file
        CreateWrite,      // created with mode 0644 (less the umask), or emptied
        CreateReadWrite,  // the same, and readable
        // An existing file, not through a symbolic link (ELOOP); a fifo put
        // in its place does not hold up the open.
        ReadNoLink,
    };

    DurableFile() = default;
    // Takes over a descriptor the caller opened; it is closed with the file.
    explicit DurableFile(int descriptor) : m_fd(descriptor) {}
    ~DurableFile();
    DurableFile(DurableFile&& other) noexcept;
    DurableFile& operator=(DurableFile&& other) noexcept;
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Closes a file already open first. The descriptor is not inherited by
    // programs this one starts.
    bool Open(const QString& path, Access access);
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    // False when the system reports an error on closing (written bytes may
    // then be lost); the file is closed all the same.
    bool Close();

    // Exactly `size` bytes at `offset`; reaching the end of the file first
    // is a failure. The current position does not move.
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t size) const;
    bool WriteAt(std::uint64_t offset, const std::uint8_t* data, std::size_t size);
    // From the current position, which moves past what was transferred.
    bool Write(const std::uint8_t* data, std::size_t size);
    // Reads until `size` bytes or the end of the file; `got` receives the
    // count read, also on failure.
    bool ReadUpTo(std::uint8_t* out, std::size_t size, std::size_t* got);
    bool Seek(std::uint64_t offset);
    bool Truncate(std::uint64_t length);
    // Returns once the file's bytes and length are on the disk.
    bool Sync();

    bool Size(std::uint64_t* size) const;
    bool IsRegularFile() const;

    // Makes the entries of `folder` (a new or renamed file in it) survive a
    // power loss.
    static bool SyncFolder(const QString& folder);

private:
    int m_fd = -1;
};

}  // namespace platform
