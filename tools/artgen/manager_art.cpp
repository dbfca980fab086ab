// Draws the manager's numbered pictures into res/manager (run by hand):
//   manager_art <output folder>
// 128 the program icon (32 x 32), 130 the seven 19 x 18 tree images on black
// (group, server without a known right, DVR or gateway, video server,
// camera, virtual server, channel), 169 the channel list's image (19 x 18 on
// black), and the virtual-server dialog's buttons: 170/173 move up,
// 171/174 move down (52 x 32, normal and roll-over), 172/175 remove (38 x 44,
// normal and roll-over/pressed).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include "tools/toolargs/ToolArgs.h"

#include <cstdio>
#include <tuple>
#include <utility>

namespace {

const QColor kInk(0xd2, 0xe6, 0xfa);
const QColor kBlue(0x3d, 0x7e, 0xc9);
const QColor kAmber(0xf2, 0xb2, 0x3a);
const QColor kGreen(0x5c, 0xc4, 0x6a);
const QColor kRed(0xe8, 0x4a, 0x4a);
const QColor kGrey(0x9a, 0xa3, 0xae);

// Gives an opaque canvas in one colour. The fill is needed because a new QImage starts with
// undefined pixels.
QImage Blank(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// One tree image in the 19 x 18 cell at `x`.
void TreeImage(QPainter& p, int index, int x) {
    // Moves the origin to the cell, so the drawing below uses coordinates within 19 x 18. The
    // shift is added to any transform already set, which lets main enlarge a picture by scaling
    // first. The restore at the end drops shift, pen and brush before the next cell.
    p.save();
    p.translate(x, 0);
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (index) {
        case 0: {  // group: a folder
            QPainterPath tab;
            tab.moveTo(2, 5);
            tab.lineTo(7, 5);
            tab.lineTo(9, 7);
            tab.lineTo(17, 7);
            tab.lineTo(17, 15);
            tab.lineTo(2, 15);
            tab.closeSubpath();
            p.setPen(QPen(QColor(0xa8, 0x7a, 0x1c), 1));
            p.setBrush(kAmber);
            p.drawPath(tab);
            break;
        }
        // These labels share one body, which the index then splits up. Camera and channel draw
        // their own shapes and leave the switch early; the others get a common box and differ in
        // outline, fill and the marks inside.
        case 1:  // a server whose right is not known: a grey box
        case 2:  // DVR: a recorder with a red lamp
        case 3:  // video server: a box with a blue lamp
        case 4:  // camera
        case 5:  // virtual server: a dashed box
        default: {
            if (index == 4) {
                p.setPen(QPen(kInk, 1));
                p.setBrush(kBlue);
                p.drawRoundedRect(QRectF(2.5, 5.5, 11, 8), 2, 2);
                QPainterPath lens;
                lens.moveTo(13.5, 8);
                lens.lineTo(17.5, 6);
                lens.lineTo(17.5, 13);
                lens.lineTo(13.5, 11);
                lens.closeSubpath();
                p.drawPath(lens);
                break;
            }
            if (index == 6) {  // channel: a small screen
                p.setPen(QPen(kInk, 1));
                p.setBrush(QColor(0x23, 0x52, 0x8c));
                p.drawRect(QRectF(3.5, 3.5, 12, 9));
                p.drawLine(QPointF(9.5, 12.5), QPointF(9.5, 15.5));
                p.drawLine(QPointF(6.5, 15.5), QPointF(12.5, 15.5));
                break;
            }
            // The unknown server gets a grey outline and the rest a light one. Only index 5 is
            // dashed, and as it also has no fill, the background shows through its box.
            QPen pen(index == 1 ? kGrey : kInk, 1);
            if (index == 5) {
                pen.setStyle(Qt::DashLine);
            }
            p.setPen(pen);
            p.setBrush(index == 1 ? QColor(0x4a, 0x50, 0x58)
                                  : (index == 5 ? Qt::NoBrush : QBrush(QColor(0x35, 0x5a, 0x85))));
            p.drawRoundedRect(QRectF(2.5, 4.5, 14, 10), 1.5, 1.5);
            // The marks inside the box are plain filled shapes. The question mark sets a pen
            // again, since text is drawn with the pen.
            p.setPen(Qt::NoPen);
            if (index == 2) {
                p.setBrush(kRed);
                p.drawEllipse(QPointF(13.5, 9.5), 1.8, 1.8);
                p.setBrush(kInk);
                p.drawRect(QRectF(4.5, 8.5, 6, 2));
            } else if (index == 3) {
                // A green lamp and two thin bars, against the red lamp and single bar of index 2,
                // keep the two boxes apart at this small size.
                p.setBrush(kGreen);
                p.drawEllipse(QPointF(13.5, 9.5), 1.8, 1.8);
                p.setBrush(kInk);
                p.drawRect(QRectF(4.5, 7.5, 5, 1.5));
                p.drawRect(QRectF(4.5, 10.5, 5, 1.5));
            } else if (index == 5) {
                p.setBrush(kInk);
                p.drawEllipse(QPointF(7, 9.5), 1.5, 1.5);
                p.drawEllipse(QPointF(12, 9.5), 1.5, 1.5);
            } else {
                // Reached by index 1, and also by a value outside 0 to 6, which would show the
                // question mark on the blue box.
                p.setPen(QPen(kGrey, 1.2));
                QFont f;
                f.setPixelSize(9);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRectF(2.5, 4.5, 14, 10), Qt::AlignCenter, QStringLiteral("?"));
            }
            break;
        }
    }
    p.restore();
}

// Paints the face over the whole image, so it must run before Arrow or Cross. Outside the rounded
// corners the canvas colour remains. Its painter ends with the function, which matters because an
// image can have only one active painter at a time.
void Button(QImage& img, bool lit) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(0.5, 0.5, img.width() - 1, img.height() - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, lit ? QColor(0x4f, 0x8c, 0xcf) : QColor(0x35, 0x5a, 0x85));
    g.setColorAt(1, lit ? QColor(0x23, 0x52, 0x8c) : QColor(0x1b, 0x34, 0x56));
    p.setPen(QPen(lit ? QColor(0x9c, 0xcc, 0xf5) : QColor(0x0b, 0x1a, 0x30), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
}

// Draws a centred triangle whose tip is 8 pixels from the middle and whose base is 4 on the other
// side. On 52 x 32 an up arrow has its tip at y = 8 and its base at 20; for down, d changes sign
// and they become 24 and 12.
void Arrow(QImage& img, bool up) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal cx = img.width() / 2.0;
    const qreal cy = img.height() / 2.0;
    QPainterPath a;
    const qreal d = up ? -1 : 1;
    a.moveTo(cx, cy + d * 8);
    a.lineTo(cx - 9, cy - d * 4);
    a.lineTo(cx + 9, cy - d * 4);
    a.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(a);
}

// Two strokes reach 8 pixels from the centre in each direction, and the round caps add half the
// pen width, 2 more.
void Cross(QImage& img) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(kInk, 4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal cx = img.width() / 2.0;
    const qreal cy = img.height() / 2.0;
    p.drawLine(QPointF(cx - 8, cy - 8), QPointF(cx + 8, cy + 8));
    p.drawLine(QPointF(cx + 8, cy - 8), QPointF(cx - 8, cy + 8));
}

// Qt picks the format from the .png ending. A failure is reported here with its path and returned,
// so that the caller can go on with the other pictures.
bool Save(const QImage& img, const QString& folder, int id) {
    const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(id));
    if (!img.save(path)) {
        std::fprintf(stderr, "manager_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: manager_art <output folder>\nDraws the manager's pictures.\n";
    // A result of 0 or more is the exit code and ends the run; a negative one means carry on. This
    // happens before the application object exists, so such a run needs no display.
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    QGuiApplication app(argc, argv);
    // Counted after the application object is built, because Qt removes the options it handles
    // itself from argc and argv.
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders as well. If that fails, the saves below report it.
    QDir().mkpath(out);
    bool ok = true;

    QImage strip = Blank(19 * 7, 18, Qt::black);
    {
        // The inner block ends the painter before the strip is saved. The later blocks do the
        // same.
        QPainter p(&strip);
        for (int i = 0; i < 7; ++i) {
            TreeImage(p, i, i * 19);
        }
    }
    // Save stands before the && so that it still runs after an earlier failure; with the order
    // reversed, one failed file would skip the rest.
    ok = Save(strip, out, 130) && ok;

    QImage list = Blank(19, 18, Qt::black);
    {
        QPainter p(&list);
        TreeImage(p, 6, 0);
    }
    ok = Save(list, out, 169) && ok;

    QImage icon(32, 32, QImage::Format_ARGB32);
    // Transparent, so the icon's rounded corners stay clear, unlike the opaque pictures around it.
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0x1b, 0x34, 0x56));
        p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
        // Enlarges the 19-pixel cell to the icon's 32. It follows the plate, which is drawn in
        // real pixels; the folder from 2 to 17 then spans about 3.4 to 28.6.
        p.scale(32.0 / 19.0, 32.0 / 19.0);
        TreeImage(p, 0, 0);
    }
    ok = Save(icon, out, 128) && ok;

    // Each tuple holds the normal id, the roll-over id and the direction, so 170 and 173 show the
    // same up arrow on a plain and a lit face.
    for (const auto& [normal, lit, up] :
         {std::tuple{170, 173, true}, std::tuple{171, 174, false}}) {
        for (const auto& [id, on] : {std::pair{normal, false}, std::pair{lit, true}}) {
            QImage b = Blank(52, 32, Qt::white);
            Button(b, on);
            Arrow(b, up);
            ok = Save(b, out, id) && ok;
        }
    }
    for (const auto& [id, on] : {std::pair{172, false}, std::pair{175, true}}) {
        QImage b = Blank(38, 44, Qt::white);
        Button(b, on);
        Cross(b);
        ok = Save(b, out, id) && ok;
    }
    // One failed save is enough for exit code 1, although the remaining pictures were still
    // attempted.
    return ok ? 0 : 1;
}
