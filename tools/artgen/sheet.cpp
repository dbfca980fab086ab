// Lays out every Utrix control in its states offscreen and saves one picture:
//   utrix_sheet <file.png>
#include "tools/toolargs/ToolArgs.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CButtonCol.h"
#include "uictrl/CColourPicker.h"
#include "uictrl/CImageTextButton.h"
#include "uictrl/CLabel.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTimeLabel.h"
#include "uictrl/CxSkinButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <cstdio>

namespace {

// Sends a made-up enter event, as no mouse moves over an offscreen sheet. sendEvent() delivers it
// before returning, so the event can live on the stack.
void Hover(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &enter);
}

// The label is created without a parent; adding it to the sheet's grid layout gives it one, which
// then deletes it.
QLabel* Caption(const QString& text) {
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: #d2e6fa;"));
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: utrix_sheet <file.png>\nDraws every Utrix control in its states into one "
        "picture.\n";
    // A result of 0 or more is an exit status and ends the run; a negative one means carry on.
    if (const int exit = toolargs::Check(argc, argv, {}, kUsage); exit >= 0) {
        return exit;
    }
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Counted only now because QApplication takes the options it knows out of argc and argv,
    // leaving the program's own arguments.
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return toolargs::kUsageExit;
    }
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, QColor(0x10, 0x22, 0x3d));
    sheet.setPalette(pal);
    auto* grid = new QGridLayout(&sheet);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    // The headings fill columns 1 to 5, since column 0 holds the control names. In the rows below,
    // c is the index into this list, so c == 3 is the disabled column.
    const QStringList states = {"normal", "hover", "pressed", "disabled", "checked / on"};
    for (int c = 0; c < states.size(); ++c) {
        grid->addWidget(Caption(states[c]), 0, c + 1);
    }
    int row = 1;

    // Server tabs (CxSkinButton) and a radio-kind tab checked.
    grid->addWidget(Caption("CxSkinButton"), row, 0);
    for (int c = 0; c < 5; ++c) {
        auto* b = new CxSkinButton;
        b->SetSkin(327, 328, 328, 0, 0, 0, 1, 0, 0);
        b->SetTextColor(0xFFFFFF);
        b->setText(QStringLiteral("Server %1").arg(c + 1));
        b->setFixedSize(119, 37);
        b->SetKind(CxSkinButton::kRadio);
        grid->addWidget(b, row, c + 1);
        if (c == 1) {
            Hover(b);
        } else if (c == 2) {
            b->setDown(true);
        } else if (c == 3) {
            b->setEnabled(false);
        } else if (c == 4) {
            b->SetCheck(true);
            b->BtnSelect(true);
        }
    }
    ++row;

    // Tool buttons (CSkinButton) with their three bitmaps and roll-over.
    grid->addWidget(Caption("CSkinButton"), row, 0);
    for (int c = 0; c < 5; ++c) {
        auto* b = new CSkinButton;
        // The last column gets its "on" look from loading 272 as the first bitmap, not from a
        // checked state.
        b->LoadBitmaps(c == 4 ? 272 : 271, 272, 0, 270);
        b->SetRollOver(272);
        b->setFixedSize(32, 32);
        grid->addWidget(b, row, c + 1, Qt::AlignLeft);
        if (c == 1) {
            Hover(b);
        } else if (c == 2) {
            b->setDown(true);
        } else if (c == 3) {
            b->setEnabled(false);
        }
    }
    ++row;

    // Record-search cells (CButtonCol) in their four statuses.
    grid->addWidget(Caption("CButtonCol"), row, 0);
    for (int c = 0; c < 5; ++c) {
        auto* b = new CButtonCol;
        b->setText(QStringLiteral("%1:00").arg(c + 10));
        b->SetColBkg(c == 3 ? 0xC0C0C0 : 0xF0E0D0);
        // The columns do not follow the headings in this row: c 0 to 2 show statuses 0 to 2, c 3
        // shows status 0 disabled on another background, and c 4 shows status 3.
        b->SetStatus(c < 3 ? c : (c == 3 ? 0 : 3));
        b->setFixedSize(60, 22);
        b->setEnabled(c != 3);
        grid->addWidget(b, row, c + 1, Qt::AlignLeft);
    }
    ++row;

    grid->addWidget(Caption("CImageTextButton"), row, 0);
    for (int c = 0; c < 5; ++c) {
        auto* b = new CImageTextButton;
        b->SetButtonImg(287, 288, 0);
        b->SetButtonText(QStringLiteral("Go"));
        grid->addWidget(b, row, c + 1, Qt::AlignLeft);
        // Only pressed and disabled are set up here, so the hover and checked columns look the
        // same as the normal one.
        if (c == 2) {
            b->setDown(true);
        } else if (c == 3) {
            b->setEnabled(false);
        }
    }
    ++row;

    // Volume sliders: plain, focused, dragged to 80, disabled, disk gauge.
    grid->addWidget(Caption("CBitmapSlider"), row, 0);
    for (int c = 0; c < 5; ++c) {
        auto* s = new CBitmapSlider;
        // The fifth slider is the gauge: it has its own channel bitmaps and is given no thumb.
        if (c == 4) {
            s->SetBitmapChannel(461, 460);
            s->SetMargin(1, 1, 1, 1);
        } else {
            s->SetBitmapChannel(462, 463);
            s->SetBitmapThumb(464, 0, true);
            s->SetMargin(1, 0, 1, 0);
        }
        s->DrawFocusRect(false);
        s->SetPos(c == 2 ? 80 : 50);
        s->Enable(c != 3);
        // Fixes the size the slider has at this point so that the layout cannot stretch it, hence
        // its place after the bitmap and margin calls.
        s->setFixedSize(s->size());
        grid->addWidget(s, row, c + 1, Qt::AlignLeft);
    }
    ++row;

    grid->addWidget(Caption("CColourPicker"), row, 0);
    CColourPicker* opened = nullptr;
    for (int c = 0; c < 5; ++c) {
        auto* p = new CColourPicker;
        p->SetColour(c == 4 ? utrix::kColorAuto : 0x0000FF);
        p->setFixedWidth(80);
        grid->addWidget(p, row, c + 1, Qt::AlignLeft);
        if (c == 1) {
            Hover(p);
        } else if (c == 2) {
            // Only remembered here; its popup is opened once the sheet has been shown and laid
            // out.
            opened = p;
        } else if (c == 3) {
            p->setEnabled(false);
        }
    }
    ++row;

    grid->addWidget(Caption("CLabel"), row, 0);
    // Each label in this row shows a different style, so the state headings do not apply to it.
    auto* status = new CLabel(QStringLiteral("DVR 이름"), nullptr);
    status->SetTextColor(0xEBC88A).SetBkColor(0x472104).SetFontSize(10);
    status->setFixedSize(134, 14);
    grid->addWidget(status, row, 1);
    auto* gradient = new CLabel(QStringLiteral("gradient"), nullptr);
    gradient->SetBkColor(0x472104, 0xDCBEA0, CLabel::Gradient).SetTextColor(0xFFFFFF);
    gradient->SetStaticStyle(utrix::SS_CENTERIMAGE);
    gradient->setFixedSize(134, 20);
    grid->addWidget(gradient, row, 2);
    auto* raised = new CLabel(QStringLiteral("3D text"), nullptr);
    raised->SetBkColor(0x808080).SetTextColor(0x202020).SetFont3D(true, CLabel::Raised);
    raised->SetFontBold(true).SetFontSize(12);
    raised->setFixedSize(134, 20);
    grid->addWidget(raised, row, 3);
    auto* link = new CLabel(QStringLiteral("https://example.com"), nullptr);
    link->SetTextColor(0xFFA040).SetFontUnderline(true).SetLink(true, false);
    link->SetBkColor(0x472104);
    link->setFixedSize(134, 16);
    grid->addWidget(link, row, 4);
    ++row;

    // Record-time bars at the control bar's three widths.
    std::uint8_t map[utrix::kSecondMapBytes] = {};
    // Sets one bit per second, highest bit first: second 20 is byte 2, mask 0x80 >> 4 = 0x08. The
    // third stretch is broken up by s % 60 < 45, which leaves gaps such as 405 to 419 and 465 to
    // 479.
    for (int s = 0; s < 600; ++s) {
        if ((s >= 20 && s < 200) || (s >= 260 && s < 330) || (s >= 400 && s < 590 && s % 60 < 45)) {
            map[s / 8] |= std::uint8_t(0x80 >> (s % 8));
        }
    }
    for (int width : {602, 452, 302}) {
        grid->addWidget(Caption(QStringLiteral("CTimeLabel %1").arg(width)), row, 0);
        auto* bar = new CTimeLabel;
        bar->SetBkColor(0xDCBEA0);
        // The widest bar gets position 300 and the two narrower ones 150.
        bar->SetRecordTime(map).SetCurrentPos(width > 500 ? 300 : 150);
        bar->setFixedSize(width, 30);
        // Spans all five state columns, as a bar is far wider than one of them.
        grid->addWidget(bar, row, 1, 1, 5, Qt::AlignLeft);
        ++row;
    }

    sheet.show();
    sheet.adjustSize();
    // Lets the pending layout and paint events run, so that the controls have their final places
    // before the popup opens and the picture is taken.
    QApplication::processEvents();
    if (opened != nullptr) {
        opened->click();
        QApplication::processEvents();
    }
    QImage shot = sheet.grab().toImage();

    // The popup is a window of its own: grab it and set it beside the sheet.
    if (opened != nullptr) {
        if (CColourPopup* popup = opened->Popup()) {
            const QImage pop = popup->grab().toImage();
            // Leaves 10 pixels on each side of the popup. A 700 x 500 sheet with a 150 x 200 popup
            // gives 870 x 500; the height grows only when the popup plus 20 is taller than the
            // sheet.
            QImage both(shot.width() + pop.width() + 20, std::max(shot.height(), pop.height() + 20),
                        QImage::Format_RGB32);
            both.fill(QColor(0x10, 0x22, 0x3d));
            QPainter p(&both);
            p.drawImage(0, 0, shot);
            p.drawImage(shot.width() + 10, 10, pop);
            // Ends the painting before the image is handed over to shot.
            p.end();
            shot = both;
        }
    }
    // The format is named, so the file is a PNG whatever its extension.
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "utrix_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("utrix_sheet: %dx%d written to %s\n", shot.width(), shot.height(), argv[1]);
    return 0;
}
