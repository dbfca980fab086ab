#include "viewer/ptz/CCameraMenuDlg.h"

#include "uictrl/CSkinButton.h"
#include "viewer/ptz/CameraKeys.h"
#include "viewer/ptz/IPtzPanelOwner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace {

struct KeySpec {
    int id;
    int x, y, w, h;
    unsigned normal, pressed, rollOver;
};

constexpr KeySpec kKeys[] = {
    {kCamKeyClose, 155, 9, 22, 23, 500, 500, 501},
    {kCamKeyUp, 76, 20, 40, 28, 362, 363, 362},
    {kCamKeyDown, 76, 125, 40, 28, 348, 349, 348},
    {kCamKeyLeft, 31, 66, 27, 41, 350, 351, 350},
    {kCamKeyRight, 135, 66, 27, 41, 356, 357, 356},
    {kCamKeyMenu, 31, 177, 32, 32, 508, 509, 509},
    {kCamKeyEnter, 94, 177, 32, 32, 502, 503, 503},
    {kCamKeyEscape, 130, 177, 32, 32, 504, 505, 505},
};

constexpr int kWidth = 190;
constexpr int kHeight = 284;

}  // namespace

CCameraMenuDlg::CCameraMenuDlg(IPtzPanelOwner* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner) {
    // A dialog is a window of its own whatever flags it is made with; with
    // a parent the panel is a child in the main window's panel place.
    // Placed at its place's corner: a dialog not yet moved centres itself
    // on the screen when first shown, out of its place's sight.
    if (parent != nullptr) {
        setWindowFlags(Qt::Widget);
        move(0, 0);
    }
    setObjectName(QStringLiteral("dlg_395"));
    setFixedSize(kWidth, kHeight);
    m_pFace = new QLabel(this);
    m_pFace->setObjectName(QStringLiteral("face_499"));
    m_pFace->setGeometry(0, 0, kWidth, kHeight);
    m_pFace->setPixmap(QPixmap(QStringLiteral(":/bmp/%1.png").arg(kFaceBitmap)));
    for (const KeySpec& k : kKeys) {
        auto* b = new CSkinButton(this);
        b->setObjectName(QStringLiteral("ctl_%1").arg(k.id));
        b->setFocusPolicy(Qt::NoFocus);
        b->LoadBitmaps(k.normal, k.pressed);
        b->SetRollOver(k.rollOver);
        b->setGeometry(k.x, k.y, k.w, k.h);
        m_keys[k.id] = b;
        connect(b, &QAbstractButton::clicked, this, [this, id = k.id] { OnKey(id); });
    }
}

CCameraMenuDlg::~CCameraMenuDlg() = default;

CSkinButton* CCameraMenuDlg::Key(int id) const {
    const auto it = m_keys.find(id);
    return it != m_keys.end() ? it->second : nullptr;
}

void CCameraMenuDlg::OnKey(int id) {
    const CameraKeyValues* k = FindCameraKey(id);
    if (k == nullptr || m_pOwner == nullptr) {
        return;
    }
    m_pOwner->SendCameraKey(k->on, k->b1, k->b2, k->b3, k->b4, k->c1, k->c2);
    if (id == kCamKeyClose) {
        m_pOwner->ChannelAction(5, 0);
    }
}

void CCameraMenuDlg::OpenDeviceMenu() {
    OnKey(kCamKeyMenu);
}

void CCameraMenuDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
