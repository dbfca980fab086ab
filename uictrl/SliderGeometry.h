// Position <-> pixel arithmetic of the bitmap slider along its axis, kept
// apart from the widget so it can be checked against tables.
#pragma once

#include "uictrl/UtrixExport.h"

namespace utrix {

// One axis of the slider: the control's extent, the thumb's extent and the
// margins before and after the thumb's travel.
struct SliderAxis {
    int size = 0;
    int thumb = 0;
    int nearMargin = 0;
    int farMargin = 0;

    int Travel() const { return size - farMargin - thumb - nearMargin; }
};

// The pixel of the thumb's centre for position p. An empty range (max == min)
// puts the thumb at the near end instead of dividing by zero.
UTRIX_API int SliderPos2Pixel(const SliderAxis& a, int min, int max, int p);

// The position for a thumb centre at pixel x. A travel of zero or less (the
// thumb fills the channel) gives the minimum instead of dividing by zero.
UTRIX_API int SliderPixel2Pos(const SliderAxis& a, int min, int max, int x);

// Limits a thumb-centre pixel to the travel between the margins.
UTRIX_API int SliderClampPixel(const SliderAxis& a, int x);

// The grip kept at a press at pixel x with the thumb centred at centre: the
// distance when the press lies within half a thumb of the centre, else 0 (the
// thumb jumps to the pointer).
UTRIX_API int SliderDragOffset(const SliderAxis& a, int centre, int x);

}  // namespace utrix
