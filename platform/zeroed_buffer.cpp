/*
 * Owns one zeroed block that comes from a page mapping or from the heap, and remembers which,
 * because each kind must be given back in its own way. Moves are swaps with an empty object, so a
 * block has one owner at a time.
 */
#include "platform/zeroed_buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/mman.h>

namespace platform {

namespace {

// Below this a buffer comes from the heap and is zeroed by hand: a mapping
// of its own would cost more than the writing.
constexpr std::size_t kMappedFrom = 64 * 1024;
constexpr std::size_t kAlignment = 64;

}  // namespace

ZeroedBuffer::~ZeroedBuffer() {
    Clear();
}

ZeroedBuffer::ZeroedBuffer(ZeroedBuffer&& other) noexcept {
    swap(other);
}

ZeroedBuffer& ZeroedBuffer::operator=(ZeroedBuffer&& other) noexcept {
    if (this != &other) {
        Clear();
        swap(other);
    }
    return *this;
}

bool ZeroedBuffer::Reset(std::size_t size) {
    // The old block goes first, so both are not held at once; after a failure the buffer is empty,
    // not unchanged.
    Clear();
    if (size == 0) {
        return true;
    }
    if (size >= kMappedFrom) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return false;
        }
        m_data = static_cast<std::uint8_t*>(p);
        m_bMapped = true;
    } else {
        // aligned_alloc takes a multiple of the alignment: 100 gives 163 & ~63 = 128. m_size still
        // keeps the 100 asked for.
        const std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        m_data = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded));
        if (m_data == nullptr) {
            return false;
        }
        std::memset(m_data, 0, rounded);
        m_bMapped = false;
    }
    m_size = size;
    return true;
}

void ZeroedBuffer::Clear() {
    if (m_data != nullptr) {
        if (m_bMapped) {
            ::munmap(m_data, m_size);
        } else {
            std::free(m_data);
        }
    }
    m_data = nullptr;
    m_size = 0;
    m_bMapped = false;
}

void ZeroedBuffer::swap(ZeroedBuffer& other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_bMapped, other.m_bMapped);
}

}  // namespace platform
