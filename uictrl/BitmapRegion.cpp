/*
 * Scans an image row by row into runs of pixels to keep, each a rectangle one pixel high, and
 * builds the region from all of them at once.
 */
#include "uictrl/BitmapRegion.h"

#include <algorithm>
#include <vector>

namespace utrix {

QRegion BitmapToRegion(const QImage& image, COLORREF transparent, COLORREF tolerance) {
    if (image.isNull()) {
        return {};
    }
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const auto lowOf = [](COLORREF c, int shift) { return int((c >> shift) & 0xFF); };
    const int lb = lowOf(transparent, 0);
    const int lg = lowOf(transparent, 8);
    const int lr = lowOf(transparent, 16);
    // The cap keeps the upper bound a valid channel value: 250 with a tolerance of 10 gives 255,
    // not 260.
    const int hb = std::min(lb + lowOf(tolerance, 0), 255);
    const int hg = std::min(lg + lowOf(tolerance, 8), 255);
    const int hr = std::min(lr + lowOf(tolerance, 16), 255);
    std::vector<QRect> rects;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            const auto clear = [&](QRgb p) {
                return qBlue(p) >= lb && qBlue(p) <= hb && qGreen(p) >= lg && qGreen(p) <= hg &&
                       qRed(p) >= lr && qRed(p) <= hr;
            };
            while (x < img.width() && clear(line[x])) {
                ++x;
            }
            const int start = x;
            while (x < img.width() && !clear(line[x])) {
                ++x;
            }
            // A row that ends in clear pixels reaches this point with x equal to start and adds
            // nothing.
            if (x > start) {
                rects.emplace_back(start, y, x - start, 1);
            }
        }
    }
    QRegion region;
    // setRects wants rectangles sorted by top and then left that neither overlap nor touch side by
    // side. The scan order and the clear pixel between two runs provide that.
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

QRegion NonWhiteRegion(const QImage& image) {
    return BitmapToRegion(image, 0xFFFFFF, 0);
}

}  // namespace utrix
