// One queued frame: its header and payload in one heap block.
#pragma once

#include <cstdint>

class CFrameBuf {
public:
    CFrameBuf() = default;
    virtual ~CFrameBuf();
    CFrameBuf(const CFrameBuf&) = delete;
    CFrameBuf& operator=(const CFrameBuf&) = delete;

    // Allocates size zeroed bytes. False when the object already holds data
    // or memory is short.
    bool Alloc(unsigned size);
    void Free();

    std::uint32_t m_nSize = 0;
    std::uint8_t* m_pData = nullptr;
};
