// Whole reads and writes on the file descriptors of recording files: a short
// transfer or an interrupted call is continued, any other failure is false.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace livewnd {

bool ReadFullyAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t size);
bool WriteFullyAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t size);
// Writes at the descriptor's current position.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size);

// open(2) of a path given as text, close-on-exec, new files 0644.
int OpenRecFile(const QString& path, int flags);

// Closes its descriptor when it goes.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace livewnd
