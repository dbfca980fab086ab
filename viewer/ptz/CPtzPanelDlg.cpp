/*
 * Turns mouse presses on the panel's buttons into PTZ blocks for the owner, and releases into
 * stops. An event filter on every key feeds Press and Release, which share two flags: m_bMoving
 * marks a move under way, and m_bPressLock refuses new presses for a while after a stop. Mode,
 * speed, preset and close actions arrive through Qt signals instead, and the mode and speed they
 * set are read at the next press. Every way of losing a held key ends in ReleaseHeldKey.
 */
#include "viewer/ptz/CPtzPanelDlg.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/CSkinButton.h"
#include "viewer/ptz/IPtzPanelOwner.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// One key's control id, place, bitmap numbers and tooltip text number. Direction and lens keys
// overlap, for example 1654 and 1659 have the same rectangle at (135, 66), so only one group may
// be visible at a time.
struct KeySpec {
    int id;
    int x, y, w, h;
    unsigned normal, pressed, disabled, rollOver;
    int tooltip;  // 0: none
};

// Places in pixels relative to the panel.
constexpr KeySpec kKeys[] = {
    {1671, 155, 9, 22, 23, 500, 500, 0, 501, 0},
    {1669, 81, 60, 30, 22, 383, 383, 0, 384, 93},
    {1670, 81, 92, 30, 22, 385, 385, 0, 382, 94},
    {1651, 76, 20, 40, 28, 362, 363, 0, 362, 105},
    {1652, 76, 125, 40, 28, 348, 349, 0, 348, 106},
    {1653, 31, 66, 27, 41, 350, 351, 0, 350, 107},
    {1654, 135, 66, 27, 41, 356, 357, 0, 356, 108},
    {1655, 40, 29, 36, 37, 354, 355, 0, 354, 110},
    {1656, 116, 29, 37, 37, 360, 361, 0, 360, 109},
    {1657, 40, 107, 36, 36, 352, 353, 0, 352, 112},
    {1658, 116, 107, 37, 36, 358, 359, 0, 358, 111},
    {1659, 135, 66, 27, 41, 381, 376, 0, 381, 95},
    {1660, 31, 66, 27, 41, 379, 380, 0, 379, 96},
    {1661, 76, 20, 40, 28, 346, 347, 0, 346, 97},
    {1662, 76, 125, 40, 28, 344, 345, 0, 344, 98},
    {1663, 63, 180, 18, 22, 364, 365, 0, 365, 99},
    {1664, 82, 180, 18, 22, 366, 367, 0, 367, 100},
    {1665, 101, 180, 18, 22, 368, 369, 0, 369, 101},
    {1666, 120, 180, 18, 22, 370, 371, 0, 371, 102},
    {1667, 139, 180, 18, 22, 372, 373, 377, 373, 103},
    {1668, 158, 180, 18, 22, 374, 375, 378, 375, 104},
};

// An unknown id gets the first row, the close key, so the reference is valid for any id.
const KeySpec& Spec(int id) {
    for (const KeySpec& k : kKeys) {
        if (k.id == id) {
            return k;
        }
    }
    return kKeys[0];
}

bool IsModeKey(int id) {
    return id == 1669 || id == 1670;
}
// 109 x 175 dialog units of the 8-point dialog font.
constexpr int kWidth = 190;
constexpr int kHeight = 284;

}  // namespace

CPtzPanelDlg::CPtzPanelDlg(IPtzPanelOwner* owner, QWidget* parent)
    : QDialog(parent), m_pOwner(owner) {
    // A dialog is a window of its own whatever flags it is made with; with
    // a parent the panel is a child in the main window's panel place.
    // Placed at its place's corner: a dialog not yet moved centres itself
    // on the screen when first shown, out of its place's sight.
    if (parent != nullptr) {
        setWindowFlags(Qt::Widget);
        move(0, 0);
    }
    setObjectName(QStringLiteral("dlg_134"));
    setFixedSize(kWidth, kHeight);
    m_lockTimer.setSingleShot(true);
    connect(&m_lockTimer, &QTimer::timeout, this, [this] { OnLockTimer(); });
    OnInitDialog();
}

CPtzPanelDlg::~CPtzPanelDlg() = default;

// Null for an id without a key; the panel's own code passes table ids and uses the result
// unchecked.
CSkinButton* CPtzPanelDlg::Key(int id) const {
    const auto it = m_keys.find(id);
    return it != m_keys.end() ? it->second : nullptr;
}

void CPtzPanelDlg::OnInitDialog() {
    m_pFace = new QLabel(this);
    m_pFace->setObjectName(QStringLiteral("face_158"));
    m_pFace->setGeometry(0, 0, kWidth, kHeight);
    m_pFace->setPixmap(QPixmap(QStringLiteral(":/bmp/%1.png").arg(kFaceBitmap)));

    m_pPresets = new QComboBox(this);
    m_pPresets->setObjectName(QStringLiteral("ctl_1003"));
    m_pPresets->setGeometry(63, 239, 110, 22);

    // 1. Keys, tooltips and places.
    for (const KeySpec& k : kKeys) {
        auto* b = new CSkinButton(this);
        b->setObjectName(QStringLiteral("ctl_%1").arg(k.id));
        b->setFocusPolicy(Qt::NoFocus);
        b->LoadBitmaps(k.normal, k.pressed, 0, k.disabled);
        b->SetRollOver(k.rollOver);
        if (k.tooltip != 0) {
            b->setToolTip(UiText(k.tooltip));
        }
        b->setGeometry(k.x, k.y, k.w, k.h);
        // The filter is needed because clicked comes only after the release, too late to start a
        // move on the press.
        b->installEventFilter(this);
        m_keys[k.id] = b;
    }
    connect(Key(1671), &QAbstractButton::clicked, this, [this] { OnClose(); });
    connect(Key(1669), &QAbstractButton::clicked, this, [this] { SetPanTiltMode(); });
    connect(Key(1670), &QAbstractButton::clicked, this, [this] { SetZoomFocusMode(); });
    for (int id = 1663; id <= 1668; ++id) {
        connect(Key(id), &QAbstractButton::clicked, this, [this, id] { OnSpeed(id); });
    }
    // 2.-4.
    m_bPressLock = 0;
    m_bMoving = 0;
    // Runs after the loop because it looks up keys of both groups and uses them at once.
    SetPanTiltMode();
    m_nPtzSpeed = 3;
    LightSpeedKey(3, true);
    // 5. Presets, none selected.
    m_pPresets->clear();
    for (int n = 1; n <= 64; ++n) {
        m_pPresets->addItem(QStringLiteral("Preset %1").arg(n), n);
    }
    m_pPresets->setCurrentIndex(-1);
    // activated fires only on a user's choice, also when the same preset is chosen again, so
    // setting the index in code sends nothing.
    connect(m_pPresets, &QComboBox::activated, this, [this](int index) { OnPreset(index); });
}

// Speeds 1 to 6 belong to keys 1663 to 1668, so speed 3 is key 1665. A lit key uses its pressed
// bitmap as the resting one as well. The speed must be in that range, as the key pointer is not
// checked.
void CPtzPanelDlg::LightSpeedKey(int speed, bool lit) {
    CSkinButton* b = Key(1662 + speed);
    const KeySpec& k = Spec(1662 + speed);
    if (lit) {
        b->LoadBitmaps(k.pressed, k.pressed, 0, k.disabled);
    } else {
        b->LoadBitmaps(k.normal, k.pressed, 0, k.disabled);
    }
    b->setProperty("lit", lit);
    b->update();
}

void CPtzPanelDlg::SetPanTiltMode() {
    m_mode = PtzMode::PanTilt;
    // Normal and pressed get the same bitmap, so a mode key shows whether its mode is on and does
    // not change while held down.
    Key(1669)->LoadBitmaps(384, 384);
    Key(1670)->LoadBitmaps(385, 385);
    for (int id = 1659; id <= 1662; ++id) {
        // Hiding a visible key raises a Hide event, which the event filter turns into a stop if a
        // move is running.
        Key(id)->hide();
    }
    for (int id = 1651; id <= 1658; ++id) {
        Key(id)->show();
    }
    Key(1667)->setEnabled(true);
    Key(1668)->setEnabled(true);
}

void CPtzPanelDlg::SetZoomFocusMode() {
    m_mode = PtzMode::ZoomFocus;
    Key(1669)->LoadBitmaps(383, 383);
    Key(1670)->LoadBitmaps(382, 382);
    for (int id = 1659; id <= 1662; ++id) {
        Key(id)->show();
    }
    for (int id = 1651; id <= 1658; ++id) {
        Key(id)->hide();
    }
    Key(1667)->setEnabled(false);
    Key(1668)->setEnabled(false);
    // The lens has four speeds: 5 and 6 fall back to 4.
    if (m_nPtzSpeed == 5 || m_nPtzSpeed == 6) {
        LightSpeedKey(m_nPtzSpeed, false);
        m_nPtzSpeed = 4;
        LightSpeedKey(4, true);
    }
}

void CPtzPanelDlg::OnSpeed(int id) {
    if (m_nPtzSpeed >= 1 && m_nPtzSpeed <= 6) {
        LightSpeedKey(m_nPtzSpeed, false);
    }
    // Key 1666 gives 1666 - 1662 = speed 4. A move already running is not sent again; the new
    // speed counts from the next press.
    m_nPtzSpeed = id - 1662;
    LightSpeedKey(m_nPtzSpeed, true);
}

void CPtzPanelDlg::OnPreset(int index) {
    if (index < 0 || m_pOwner == nullptr) {
        return;
    }
    // The number comes from the item's data, not its index: the first entry has index 0 but calls
    // preset 1.
    const int n = m_pPresets->itemData(index).toInt();
    m_pOwner->SendPtzCommand(PtzPresetBlock(static_cast<std::uint8_t>(n)));
}

void CPtzPanelDlg::OnClose() {
    // The stop goes out before the owner hears of the close, while the panel is still in its
    // normal state.
    ReleaseHeldKey();
    if (m_pOwner != nullptr) {
        m_pOwner->ChannelAction(4, 0);
    }
}

void CPtzPanelDlg::Press(int id) {
    if (m_bPressLock != 0) {
        return;
    }
    // With m_bMoving at 0, the event filter sends no stop when the mode key is released.
    if (IsModeKey(id)) {
        m_bMoving = 0;
        return;
    }
    const std::optional<PtzBlock> block = PtzMoveBlock(id, m_mode, m_nPtzSpeed);
    // A key without a move block leaves m_bMoving as it was, so on an idle panel its release sends
    // nothing either.
    if (!block) {
        return;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->SendPtzCommand(*block);
    }
    m_bMoving = 1;
}

// The stop block does not depend on the key, so ReleaseHeldKey can pass 0; only the two mode ids
// are treated differently.
void CPtzPanelDlg::Release(int id) {
    if (IsModeKey(id)) {
        m_bPressLock = 0;
        return;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->SendPtzCommand(PtzStopBlock());
    }
    // Clearing the flag keeps a later UngrabMouse or Hide event from sending a second stop for the
    // same press.
    m_bMoving = 0;
    m_bPressLock = 1;
    // A press within these 500 ms is dropped, not delayed: holding the key beyond the lock starts
    // no move until it is pressed again.
    m_lockTimer.start(kLockMs);
}

void CPtzPanelDlg::ReleaseHeldKey() {
    if (m_bMoving == 1) {
        Release(0);
    }
}

void CPtzPanelDlg::OnLockTimer() {
    m_lockTimer.stop();
    m_bPressLock = 0;
}

bool CPtzPanelDlg::eventFilter(QObject* watched, QEvent* e) {
    const auto* key = qobject_cast<CSkinButton*>(watched);
    if (key != nullptr) {
        // Skips the four characters of "ctl_", so "ctl_1651" gives 1651.
        const int id = key->objectName().mid(4).toInt();
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && m_bPressLock == 0) {
                    Press(id);
                }
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && m_bMoving == 1) {
                    Release(id);
                }
                break;
            case QEvent::UngrabMouse:
            case QEvent::Hide:
                // The key lost the mouse, or vanished under it, while held.
                ReleaseHeldKey();
                break;
            default:
                break;
        }
    }
    // The event is passed on, so the buttons still draw themselves pressed and emit the clicked
    // signal that the mode, speed and close keys depend on.
    return QDialog::eventFilter(watched, e);
}

void CPtzPanelDlg::keyPressEvent(QKeyEvent* e) {
    // Esc and Enter never close the panel.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CPtzPanelDlg::hideEvent(QHideEvent* e) {
    ReleaseHeldKey();
    QDialog::hideEvent(e);
}

void CPtzPanelDlg::changeEvent(QEvent* e) {
    // This event comes on gaining activation as well as on losing it, and only the loss stops a
    // move. For an embedded panel isActiveWindow follows the main window, so switching to another
    // window counts too.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        ReleaseHeldKey();
    }
    QDialog::changeEvent(e);
}
