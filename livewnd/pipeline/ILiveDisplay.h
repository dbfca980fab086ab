// What the frame pipeline needs of the window that shows its pictures. The
// pipeline calls it from the pump thread, so nothing here may touch a widget
// directly: implementations hand repaints to the GUI thread.
#pragma once

#include <QString>

#include <cstdint>

namespace livewnd {

class ILiveDisplay {
public:
    virtual ~ILiveDisplay() = default;

    // Sets up the picture surface for a picture size; 0 when done, -1 when
    // the display refuses (the old surface is then kept).
    virtual int InitRender(int placeIndex, int pictureWidth, int pictureHeight) = 0;
    virtual void SetDeinterlace(bool on) = 0;
    // Shows one decoded YUY2 picture of the current picture size.
    virtual void DrawPicture(const std::uint8_t* yuy2, const QString& caption) = 0;
    // DrawPicture for a picture that differs from the one drawn last only in
    // the 16-row bands set in `bands` (bit 0 the top band).
    virtual void DrawPictureBands(const std::uint8_t* yuy2, const QString& caption,
                                  std::uint64_t /*bands*/) {
        DrawPicture(yuy2, caption);
    }
    // The 24-bit picture buffer changed, or the no-video state did: repaint.
    virtual void RequestRepaint() = 0;
    // Whether the window is shown; read from the pump thread.
    virtual bool IsShown() const = 0;
};

}  // namespace livewnd
