// Draws the Utrix menu, a marked-up tooltip, the busy bar, the caption
// statics and the clocks offscreen and saves each as a PNG:
//   QT_QPA_PLATFORM=offscreen utrix_screens <output folder>
#include "tools/toolargs/ToolArgs.h"
#include "uictrl/CClockST.h"
#include "uictrl/CKCBusyProgressCtrl.h"
#include "uictrl/CMenuXP.h"
#include "uictrl/CMenuXPSeparator.h"
#include "uictrl/CMenuXPSideBar.h"
#include "uictrl/CMenuXPText.h"
#include "uictrl/CPrefsStatic.h"
#include "uictrl/CTalvekStatic.h"
#include "uictrl/CTextClockST.h"
#include "uictrl/CToolTipWnd.h"
#include "uictrl/UtrixSupport.h"
#include "uictrl/markup/TipMarkupParser.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace {

// Sets up each control with sample content, paints it into an image and writes the image as a PNG
// file. Each picture function creates its own widgets, sizes and fills them, and returns a
// finished QImage; main passes that to Save and turns the results into the exit code. The
// QApplication must exist before the first picture is made, since widgets and pixmaps depend on
// it. The event loop is never run, so whatever a timer or a resize event would do has to be done
// by direct calls. The clocks read one fixed time, 09:07:03 on 5 March 2004, so their picture does
// not depend on when the tool runs.
QDateTime FixedTime() {
    return QDateTime(QDate(2004, 3, 5), QTime(9, 7, 3));
}

QIcon Swatch(QColor color) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(color);
    p.setPen(color.darker());
    // With its one pixel outline the disc covers pixels 1 to 14, which leaves a clear border of
    // one pixel on every side.
    p.drawEllipse(1, 1, 13, 13);
    return QIcon(pm);
}

// Digit strips: the digits 0 to 9 written side by side.
QImage DigitStrip(int digitWidth, int height, int pixelSize, QColor color) {
    // Ten cells of equal width: with a digitWidth of 11 the strip is 110 wide and the digit 7
    // starts at x 77.
    QImage strip(digitWidth * 10, height, QImage::Format_RGB32);
    // The same colour as the clock face in Clocks, so the digit cells do not stand out from it.
    strip.fill(QColor(0x20, 0x20, 0x28));
    QPainter p(&strip);
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    for (int n = 0; n < 10; ++n) {
        p.drawText(QRect(n * digitWidth, 0, digitWidth, height), Qt::AlignCenter,
                   QString::number(n));
    }
    return strip;
}

bool Save(const QImage& image, const QString& path) {
    // QImage picks the file format from the ending of the path, so the names passed in must end in
    // .png.
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

QImage Menu() {
    auto* menu = new CMenuXP;
    menu->SetMenuStyle(CMenuXP::STYLE_XP);
    menu->SetBackColor(0xF2F2F2);
    menu->SetIconAreaColor(0xE0D8D0);
    menu->SetSelectedBarColor(0xFF9966);
    menu->AddSideBar(new CMenuXPSideBar(24, QStringLiteral("Kestrin")));
    // The last value is the command and matches the id of the item the key is shown on: 1 here for
    // Connect, 5 for the last item below.
    const CMenuXP::ACCEL f5{CMenuXP::FCONTROL | CMenuXP::FSHIFT | CMenuXP::FVIRTKEY, 0x74, 1};
    menu->AppendODMenu(0, new CMenuXPText(1, QStringLiteral("&Connect"), Swatch(Qt::green)), &f5);
    menu->AppendODMenu(CMenuXP::MF_CHECKED, new CMenuXPText(2, QStringLiteral("&Record")));
    menu->AppendODMenu(CMenuXP::MF_GRAYED,
                       new CMenuXPText(3, QStringLiteral("&Snapshot"), Swatch(Qt::blue)));
    menu->AppendSeparator();
    auto* sub = new CMenuXP;
    sub->SetMenuStyle(CMenuXP::STYLE_XP);
    sub->AppendODMenu(0, new CMenuXPText(10, QStringLiteral("1 x 1")));
    menu->AppendODPopup(0, sub, new CMenuXPText(4, QStringLiteral("&Layout")));
    const CMenuXP::ACCEL del{CMenuXP::FALT | CMenuXP::FVIRTKEY, 0x2E, 5};
    menu->AppendODMenu(CMenuXP::MF_DEFAULT, new CMenuXPText(5, QStringLiteral("연결 끊기")), &del);
    // The menu is never popped up, so it has to be given its size by hand before it is grabbed.
    menu->adjustSize();
    // Makes the first item the active one, so the picture also shows an item in its selected
    // state.
    menu->setActiveAction(menu->ActionOf(1));
    // The image holds its own pixels, so the menu can be deleted before the image is returned.
    const QImage image = menu->grab().toImage();
    delete menu;
    return image;
}

QImage Tooltip() {
    QWidget owner;
    owner.setGeometry(0, 0, 800, 600);
    CToolTipWnd tip(&owner);
    tip.Create(&owner, 1);
    tip.SetScreenSize(QSize(800, 600));
    tip.SetFont(QStringLiteral("NanumGothic"), 9, false, false, false, false);
    tip.SetColor(18, 0xE1FFFF);
    tip.SetColor(17, 0x000000);
    tip.SetColor(20, 0x404040);
    tip.SetColor(19, 0x909090);
    // The sample name contains angle brackets, which the markup uses for its tags, so it is
    // escaped before it goes into the text.
    const QString name = tipmarkup::TipMarkupParser::Escape(QStringLiteral("정문 <카메라>"));
    // arg() replaces only a percent sign followed by a digit, so "%1" becomes the name while
    // "100%>" and "80% " stay as they are.
    tip.ShowHelpTooltip(
        QPoint(40, 30),
        QStringLiteral("<al_c><b>CH01</b> %1<br><hr=100%><br><al>서버\t<ct=0xFF0000>"
                       "192.168.0.10</ct><br>상태\t<cti=2>녹화 중</cti>"
                       "<br>디스크\t<cbi=13> 80% </cbi> <i>사용</i>")
            .arg(name));
    // The size is read after the text has been set, so the image fits the tooltip as it is then.
    QImage image(tip.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x6E, 0xA5));
    QPainter painter(&image);
    // Only the part inside the tooltip's mask is drawn; outside it the blue fill stays visible and
    // shows the outline of the shape.
    tip.render(&painter, QPoint(), tip.mask());
    painter.end();
    return image;
}

// Four bars of 18 pixels are stacked at a distance of 26, with tops at 8, 34, 60 and 86. The last
// ends at 104, inside the image height of 110.
QImage BusyBars() {
    QImage image(260, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CKCBusyProgressCtrl busy(10, 0);
    busy.resize(240, 18);
    // A hidden widget gets its resize event only when it is shown or rendered, so Recalc is called
    // directly after each resize.
    busy.Recalc();
    // No timer fires here, so the busy bar is moved on from its first state by hand.
    for (int i = 0; i < 3; ++i) {
        busy.StepIt();
    }
    busy.render(&painter, QPoint(10, 8));
    CKCBusyProgressCtrl progress(10, 35);
    progress.resize(240, 18);
    progress.Recalc();
    progress.SetMode(CKCBusyProgressCtrl::kProgress);
    progress.render(&painter, QPoint(10, 34));
    CKCBusyProgressCtrl free(1, 30);
    free.resize(240, 18);
    free.Recalc();
    free.SetMode(CKCBusyProgressCtrl::kProgress);
    free.SetTextShow(1);
    free.render(&painter, QPoint(10, 60));
    CKCBusyProgressCtrl use(1, 80);
    use.resize(240, 18);
    use.Recalc();
    use.SetMode(CKCBusyProgressCtrl::kProgress);
    use.SetTextShow(1);
    use.SetBlink(1);
    use.render(&painter, QPoint(10, 86));
    return image;
}

// Draws the two caption controls one above the other: the first takes rows 8 to 37, the second
// rows 46 to 71.
QImage Captions() {
    QImage image(276, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CPrefsStatic prefs;
    prefs.resize(256, 30);
    prefs.SetConstantText(QStringLiteral("Kestrin"));
    prefs.setText(QStringLiteral("알림 - 녹화 시작"));
    prefs.render(&painter, QPoint(10, 8));
    CTalvekStatic talvek;
    talvek.resize(256, 26);
    talvek.setText(QStringLiteral("선택 채널 : CH01 정문"));
    talvek.render(&painter, QPoint(10, 46));
    return image;
}

QImage Clocks() {
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CTextClockST text;
    // Set before Start, so the clock already has the fixed time when it starts.
    text.SetTimeSource(FixedTime);
    QImage background = utrix::LoadBitmapResource(337);
    // If the bitmap cannot be loaded, a plain 160 by 20 field takes its place and the picture is
    // still made.
    if (background.isNull()) {
        background = QImage(160, 20, QImage::Format_RGB32);
        background.fill(QColor(0x30, 0x30, 0x40));
    }
    text.Start(background);
    text.render(&painter, QPoint(10, 10));
    CClockST digits;
    digits.SetTimeSource(FixedTime);
    QImage face(92, 44, QImage::Format_RGB32);
    face.fill(QColor(0x20, 0x20, 0x28));
    // The two strips have cells of 11 by 17 and 8 by 13 pixels, which makes them 110 and 80 pixels
    // wide.
    digits.Start(face, DigitStrip(11, 17, 15, QColor(0x80, 0xFF, 0x80)),
                 DigitStrip(8, 13, 11, QColor(0xC0, 0xC0, 0xFF)), 1);
    digits.render(&painter, QPoint(10, 44));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: utrix_screens [output folder]\nSaves pictures of the Utrix menu, tooltip, busy "
        "bars, captions and clocks (into the current folder when none is given).\n";
    // The option list is empty, so any option other than --help or -h is an error.
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    // Must come before QApplication, which reads this variable when it is constructed. A platform
    // already set by the user is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    bool ok = true;
    // Uses &= and not &&, so a failed save does not keep the later pictures from being drawn and
    // written.
    ok &= Save(Menu(), out + QStringLiteral("/utrix_menu.png"));
    ok &= Save(Tooltip(), out + QStringLiteral("/utrix_tooltip.png"));
    ok &= Save(BusyBars(), out + QStringLiteral("/utrix_busy.png"));
    ok &= Save(Captions(), out + QStringLiteral("/utrix_captions.png"));
    ok &= Save(Clocks(), out + QStringLiteral("/utrix_clocks.png"));
    return ok ? 0 : 1;
}
