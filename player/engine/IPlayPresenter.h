// What the playback engine needs of the window that shows its pictures.
// Both calls come with the engine's decode lock held, on the display thread
// or the thread that changes the picture size.
#pragma once

#include <cstdint>

class IPlayPresenter {
public:
    virtual ~IPlayPresenter() = default;
    // A new picture size: the presenter sets itself up anew.
    virtual void SetUpPicture(int width, int height) = 0;
    // One decoded YUY2 picture of the set-up size, rows packed.
    virtual void DrawPicture(const std::uint8_t* yuy2) = 0;
};
