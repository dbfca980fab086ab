/*
 * Keeps one raw heap block, which Free must release before Alloc succeeds again.
 */
#include "livewnd/stream/CFrameBuf.h"

#include <new>

CFrameBuf::~CFrameBuf() {
    Free();
}

bool CFrameBuf::Alloc(unsigned size) {
    if (m_pData != nullptr) {
        return false;
    }
    // Size 0 still gets one byte, so a non-null m_pData marks a held buffer.
    m_pData = new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]();
    if (m_pData == nullptr) {
        return false;
    }
    m_nSize = size;
    return true;
}

void CFrameBuf::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
}
