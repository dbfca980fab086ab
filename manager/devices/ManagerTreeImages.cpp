/*
 * Loads pictures from the built-in resources and cuts one strip into the tree icons. The icons are
 * made on the first request and kept; as they go through QPixmap, that request has to come after
 * the QGuiApplication exists.
 */
#include "manager/devices/ManagerTreeImages.h"

#include "common/tree/ServerTreeImages.h"

#include <QPixmap>

#include <array>

// Outside any namespace, as the resource's initialiser is declared there.
static void InitManagerResources() {
    Q_INIT_RESOURCE(manager);
}

int ManagerServerImage(const CInfoServer& server) {
    return ServerTreeImageOf(server);
}

QImage ManagerBitmap(unsigned id) {
    // The static runs the resource initialiser once, before the first ":/manager/" path is looked
    // up.
    static const bool initialised = (InitManagerResources(), true);
    (void)initialised;
    return QImage(QStringLiteral(":/manager/%1.png").arg(id));
}

QIcon ManagerTreeIcon(int image) {
    static const std::array<QIcon, kManagerTreeImages> icons = [] {
        std::array<QIcon, kManagerTreeImages> out;
        QImage strip = ManagerBitmap(130).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                // The mask leaves alpha out of the comparison, so opaque black matches; writing 0
                // clears alpha as well.
                if ((line[x] & 0xFFFFFFu) == 0) {
                    line[x] = 0;  // black is the mask colour
                }
            }
        }
        for (int i = 0; i < kManagerTreeImages; ++i) {
            // Image i starts at x = i * 19, so image 6 takes columns 114 to 132.
            out[static_cast<std::size_t>(i)] =
                QIcon(QPixmap::fromImage(strip.copy(i * 19, 0, 19, 18)));
        }
        return out;
    }();
    return image >= 0 && image < kManagerTreeImages ? icons[static_cast<std::size_t>(image)]
                                                    : QIcon();
}
