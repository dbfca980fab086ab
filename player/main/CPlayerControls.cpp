/*
 * Builds the player's labels, buttons, slider and skin pieces on one window and finds them again
 * by control id. The constructor gives the skin pieces and the slider no position, so Layout has
 * to run before they stand right, and again after a size change. Tool buttons and labels keep the
 * places given once. The Show methods write straight into these widgets, so the play state itself
 * has to be kept by the caller.
 */
#include "player/main/CPlayerControls.h"

#include "player/list/PlayerLayout.h"
#include "player/main/PlayerSkin.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CLabel.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/UtrixSupport.h"

#include <QLabel>
#include <QVariant>

#include <ctime>

using namespace player;

namespace {

QString DateText(std::uint32_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // The text is in local time; tm counts years from 1900 and months from 0, hence the two
    // additions.
    return QString::asprintf("%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

QString TimeText(std::uint32_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return QString::asprintf("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

CPlayerControls::CPlayerControls(QWidget* window) {
    // Only the ids are used here, so the size passed does not matter; 1051 is left out because it
    // becomes the slider below.
    for (const Place& p : SkinLayout(kMinWidth, kMinHeight, false)) {
        if (p.id == 1051) {
            continue;
        }
        auto* skin = new QLabel(window);
        utrix::SetControlId(skin, p.id);
        skin->setPixmap(QPixmap::fromImage(Art(p.id)));
        // Stretches the art to whatever rectangle Layout gives the piece.
        skin->setScaledContents(true);
        // Behind its siblings, or a piece could cover other children of the window.
        skin->lower();
        m_skins[p.id] = skin;
    }
    m_pTitle = new CLabel(QStringLiteral("Plavio Player"), window);
    utrix::SetControlId(m_pTitle, 1049);
    m_pTitle->SetTextColor(utrix::Rgb(255, 255, 255)).SetTransparent(true).SetFontBold(true);
    m_pTitle->setGeometry(24, 12, 300, 20);
    m_pVersion = new CLabel(QStringLiteral("Ver 1.0"), window);
    utrix::SetControlId(m_pVersion, 1050);
    m_pVersion->SetTextColor(utrix::Rgb(255, 255, 255)).SetTransparent(true);
    m_pVersion->setGeometry(330, 14, 120, 18);

    struct LabelPlace {
        int id;
        QRect rect;
    };
    const LabelPlace labels[] = {
        {1009, QRect(24, 57, 288, 18)},  {1006, QRect(375, 57, 60, 18)},
        {1007, QRect(440, 57, 150, 18)}, {1019, QRect(595, 57, 100, 18)},
        {1010, QRect(766, 57, 100, 18)}, {1011, QRect(870, 57, 90, 18)},
    };
    for (const LabelPlace& l : labels) {
        auto* label = new QLabel(window);
        utrix::SetControlId(label, l.id);
        label->setGeometry(l.rect);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        label->setAutoFillBackground(false);
        m_labels[l.id] = label;
    }

    m_pSlider = new CBitmapSlider(window);
    utrix::SetControlId(m_pSlider, 1051);
    m_pSlider->SetChannelImages(Art(QStringLiteral("slider")), Art(QStringLiteral("slider_on")),
                                false, 0, 0, 0);
    m_pSlider->SetThumbImages(Art(QStringLiteral("thumb")), Art(QStringLiteral("thumb_on")), true,
                              utrix::kColorAuto, 0, 0);

    for (const Place& p : TitleButtons(kMinWidth)) {
        static const char* const tips[] = {"Program Minimize", "Program Maxmize", "Program Exit"};
        // Works as long as the title ids run on from 1101: 1102 takes tips[1]. A fourth id would
        // need a fourth text.
        MakeButton(window, p.id, p.rect, tips[p.id - 1101]);
    }
    for (const ToolButton& b : ToolButtons()) {
        MakeButton(window, b.id, b.rect, b.tooltip);
    }
}

void CPlayerControls::MakeButton(QWidget* window, int id, const QRect& rect, const char* tooltip) {
    auto* b = new CSkinButton(window);
    utrix::SetControlId(b, id);
    b->SetImages(Art(id), Art(id, "_over"), QImage(), QImage());
    b->SetRollOverImage(Art(id, "_over"));
    b->setGeometry(rect);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    if (tooltip != nullptr) {
        b->setToolTip(QString::fromLatin1(tooltip));
    }
    m_buttons[id] = b;
}

void CPlayerControls::Layout(int w, int h, bool maximised) {
    for (const Place& p : SkinLayout(w, h, maximised)) {
        if (p.id == 1051) {
            m_pSlider->setGeometry(p.rect);
            continue;
        }
        const auto skin = m_skins.find(p.id);
        // An id without a piece is passed over here, while the title buttons below are looked up
        // with at, which throws for an unknown id.
        if (skin != m_skins.end()) {
            skin->second->setGeometry(p.rect);
            skin->second->setVisible(p.visible);
        }
    }
    for (const Place& p : TitleButtons(w)) {
        m_buttons.at(p.id)->setGeometry(p.rect);
    }
}

void CPlayerControls::ShowActive(int id, bool active) {
    CSkinButton* b = m_buttons.at(id);
    // The state shows in the normal image alone; the hover image is the same either way.
    b->SetImages(Art(id, active ? "_on" : ""), Art(id, "_over"), QImage(), QImage());
    b->setProperty("active", active);
    b->update();
}

void CPlayerControls::ShowFolder(const QString& folder) {
    m_labels.at(1009)->setText(folder);
}

void CPlayerControls::ShowFile(int channel, const QString& camera, std::uint32_t firstTime) {
    m_labels.at(1006)->setText(QStringLiteral("%1 CH").arg(channel));
    m_labels.at(1007)->setText(camera);
    // Date and time come from the same stamp; ShowTime later rewrites just the time.
    m_labels.at(1010)->setText(DateText(firstTime));
    m_labels.at(1011)->setText(TimeText(firstTime));
}

void CPlayerControls::ShowPictureSize(int width, int height) {
    m_labels.at(1019)->setText(QStringLiteral("%1 X %2").arg(width).arg(height));
}

void CPlayerControls::ShowTime(std::uint32_t time) {
    m_labels.at(1011)->setText(TimeText(time));
}

void CPlayerControls::ClearFileLabels() {
    // The folder label 1009 is left out: it belongs to the folder, not to the open file.
    for (int id : {1006, 1007, 1019, 1010, 1011}) {
        m_labels.at(id)->clear();
    }
}
