// Window shapes from bitmaps: the union of the pixels that are not of a
// transparent colour.
#pragma once

#include "uictrl/UtrixColor.h"
#include "uictrl/UtrixExport.h"

#include <QImage>
#include <QRegion>

namespace utrix {

// A pixel is left out when each channel lies between the transparent colour's
// and that plus the tolerance (capped at 255). The colour's low byte is held
// against the pixel's blue, its middle byte against green and its high byte
// against red, as the shapes were always cut. A null image gives an empty
// region.
UTRIX_API QRegion BitmapToRegion(const QImage& image, COLORREF transparent, COLORREF tolerance);

// The region of the pixels that are not white.
UTRIX_API QRegion NonWhiteRegion(const QImage& image);

}  // namespace utrix
