// A gateway window as the print dialog's picture source.
#pragma once

#include "viewer/search/IGatePictureSource.h"

class CKVXGateWnd;

class CGateWndPictureSource final : public IGatePictureSource {
public:
    explicit CGateWndPictureSource(CKVXGateWnd* wnd) : m_pWnd(wnd) {}

    bool CopyFrameImage(std::uint8_t* destination, std::size_t capacity) override;

private:
    CKVXGateWnd* m_pWnd;
};
