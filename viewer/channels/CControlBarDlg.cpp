/*
 * Draws the control bar's buttons, labels and time bar from a model that holds their state. Clicks
 * and most public calls go straight to the model, which reports a control by its id through the
 * callback given to it; Apply then copies that control's look, place and visibility to its widget.
 * The time bar's recording map and marker bypass the model and are kept here. The widgets must
 * exist before the model is initialised, because Apply finds them by id.
 */
#include "viewer/channels/CControlBarDlg.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/CLabel.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTimeLabel.h"
#include "uictrl/UtrixSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

using namespace kxbar;

namespace {

// The blink timer as a window timer: its ticks come on the GUI thread, where
// the buttons are.
class WindowTimer final : public platform::TickTimer {
public:
    // Starting a running timer restarts its period and replaces the callback.
    bool Start(unsigned periodMs, Callback callback) override {
        m_callback = std::move(callback);
        m_timer.start(static_cast<int>(periodMs));
        return true;
    }
    void Stop() override { m_timer.stop(); }
    bool IsRunning() const override { return m_timer.isActive(); }

    // Connected once here, so Start can swap the callback without connecting again. The timer is a
    // member, so the connection ends with this object.
    WindowTimer() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_callback) {
                m_callback();
            }
        });
    }

private:
    QTimer m_timer;
    Callback m_callback;
};

// A button without a disabled bitmap (the relays) shows its normal bitmap
// greyed while disabled, so a relay that cannot act does not look ready.
QImage Greyed(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    // Grayscale8 drops the colour, and ARGB32 brings back four bytes a pixel so that each row can
    // be rewritten as QRgb.
    QImage grey =
        image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Squeezes the brightness into a narrow middle range: black 0 becomes 96 and white 255
            // becomes 96 + 85 = 181. The alpha comes from the source image, because the greyscale
            // step loses it.
            const int v = 96 + qGray(row[x]) / 3;
            row[x] = qRgba(v, v, v, qAlpha(image.pixel(x, y)));
        }
    }
    return grey;
}

}  // namespace

// The model keeps using the timer passed to it, so m_pTimer has to be set before m_model is built.
// A caller can supply its own timer; a null one is replaced by a WindowTimer.
CControlBarDlg::CControlBarDlg(IControlBarOwner* owner, QWidget* parent,
                               std::unique_ptr<platform::TickTimer> timer)
    : QDialog(parent),
      m_pTimer(timer != nullptr ? std::move(timer) : std::make_unique<WindowTimer>()),
      m_model(owner, *m_pTimer, [this](int id) { Apply(id); }) {
    // The background picture is linked in with the bar.
    Q_INIT_RESOURCE(control_bar);
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    setFixedHeight(kHeight);
    // With a parent it is a child control of the main window's bar place;
    // a dialog is a window of its own unless told otherwise.
    if (parent != nullptr) {
        setWindowFlags(Qt::Widget);
    }
    move(0, 0);
    OnInitDialog();
}

CControlBarDlg::~CControlBarDlg() {
    // Stopped first, so that no tick reaches the model while the members are being destroyed.
    m_pTimer->Stop();
}

void CControlBarDlg::OnInitDialog() {
    // Made first, because later siblings stack above earlier ones and the picture has to lie
    // behind them all.
    m_pBackground = new QLabel(this);
    utrix::SetControlId(m_pBackground, kBackground);
    // The keys keep their places at any width, so neither does the picture
    // stretch: it is shown from its left edge.
    m_pBackground->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pBackground->setPixmap(QPixmap(QStringLiteral(":/viewer/bar_%1.png").arg(kBackground)));

    m_pTimeBar = new CTimeLabel(this);
    utrix::SetControlId(m_pTimeBar, kTimeBar);

    const std::pair<int, const char*> labels[] = {{kChannelLabel, "Channel"},
                                                  {kRelayLabel, "Relay"}};
    for (const auto& [id, text] : labels) {
        auto* label = new CLabel(QString::fromLatin1(text), this);
        utrix::SetControlId(label, id);
        label->SetTextColor(0xFFFFFF);
        label->SetTransparent(true);
        m_labels[id] = label;
    }

    for (const ButtonSpec& b : Buttons()) {
        auto* button = new CSkinButton(this);
        utrix::SetControlId(button, b.id);
        // A click on the bar leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        if (b.tooltip != 0) {
            button->setToolTip(UiText(b.tooltip));
        } else if (b.id >= kFirstRelay && b.id < kFirstRelay + kRelays) {
            // Relay ids are consecutive, so the offset from kFirstRelay plus one gives the number
            // shown, starting at 1.
            button->setToolTip(QStringLiteral("Relay %1 ON/OFF").arg(b.id - kFirstRelay + 1));
        }
        const int id = b.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.OnButton(id); });
        m_buttons[b.id] = button;
    }
    m_model.Init();
    // Brings every control to the model's state once, whether or not Init reported it as changed.
    for (const auto& [id, control] : m_model.Controls()) {
        (void)control;
        Apply(id);
    }
}

CSkinButton* CControlBarDlg::Button(int id) const {
    const auto it = m_buttons.find(id);
    return it != m_buttons.end() ? it->second : nullptr;
}

// Brings one widget in line with the model. An id without a widget is ignored.
void CControlBarDlg::Apply(int id) {
    const CControlBarModel::Control& c = m_model.At(id);
    QWidget* w = nullptr;
    if (CSkinButton* b = Button(id)) {
        w = b;
        // Bitmaps are loaded again only when the look differs from the one last applied. Enabling,
        // place and visibility are cheap and are set every time.
        if (const auto it = m_applied.find(id); it == m_applied.end() || it->second != c.look) {
            m_applied[id] = c.look;
            const QImage normal = utrix::LoadBitmapResource(c.look.normal);
            const QImage pressed =
                c.look.pressed != 0 ? utrix::LoadBitmapResource(c.look.pressed) : QImage();
            // A resource id of 0 means no such bitmap: the pressed image stays empty, while the
            // disabled one is made from the normal image.
            const QImage disabled =
                c.look.disabled != 0 ? utrix::LoadBitmapResource(c.look.disabled) : Greyed(normal);
            b->SetImages(normal, pressed, QImage(), disabled);
            if (c.look.rollOver != 0) {
                b->SetRollOver(c.look.rollOver);
            } else {
                // Clears the roll-over picture that an earlier look may have left on the button.
                b->SetRollOverImage(QImage());
            }
        }
        b->setEnabled(c.enabled);
    } else if (id == kTimeBar) {
        w = m_pTimeBar;
    } else if (id == kBackground) {
        w = m_pBackground;
    } else if (const auto it = m_labels.find(id); it != m_labels.end()) {
        w = it->second;
    }
    if (w == nullptr) {
        return;
    }
    // A place without a size leaves the widget where it is.
    if (c.place.w > 0 && c.place.h > 0) {
        w->setGeometry(c.place.x, c.place.y, c.place.w, c.place.h);
    }
    w->setVisible(c.visible);
}

void CControlBarDlg::SetBarWidth(int width) {
    // The model gets the new width before the window is resized. The marker comes last, because
    // its column is worked out from the time bar's width at that moment.
    m_model.SetBarWidth(width);
    resize(width, kHeight);
    m_pBackground->lower();
    m_pTimeBar->SetBkColor(kTimeBarColour);
    // The marker keeps its second when the bar's width changes.
    SetRecordPosition(m_nRecordSecond);
}

void CControlBarDlg::SetLiveMode(std::uint8_t live, std::uint8_t enable) {
    m_model.SetLiveMode(live, enable);
}

void CControlBarDlg::EnableChannelButtons(std::uint8_t enable, int count) {
    m_model.EnableChannelButtons(enable, count);
}

void CControlBarDlg::SetChannelMask(int first, int perPage, std::uint16_t mask) {
    m_model.SetChannelMask(first, perPage, mask);
}

void CControlBarDlg::ShowPage(int first, int perPage, int count) {
    m_model.ShowPage(first, perPage, count);
}

void CControlBarDlg::SetChannelEvent(std::uint8_t state, int channel) {
    m_model.SetChannelEvent(state, channel);
}

void CControlBarDlg::StopEventBlink() {
    m_model.StopEventBlink();
}

void CControlBarDlg::ResetChannelButtons() {
    m_model.ResetChannelButtons();
}

void CControlBarDlg::EnableRelayButtons(bool enable) {
    m_model.EnableRelayButtons(enable);
}

void CControlBarDlg::SetSpeed(int speed) {
    m_model.SetSpeed(speed);
}

void CControlBarDlg::SetPlayMode(int mode) {
    m_model.SetPlayMode(mode);
}

void CControlBarDlg::ResumePlay(std::uint8_t resume) {
    m_model.ResumePlay(resume);
}

void CControlBarDlg::StartPlay() {
    m_model.StartPlay();
}

void CControlBarDlg::ResetSpeed() {
    m_model.ResetSpeed();
}

void CControlBarDlg::EnablePlayButtons(std::uint8_t enable) {
    m_model.EnablePlayButtons(enable);
}

void CControlBarDlg::InitRecordTime() {
    // Forgets the marker's second, so a later SetBarWidth passes -1 on instead of the old
    // position.
    m_nRecordSecond = -1;
    m_pTimeBar->InitRecordTime();
}

void CControlBarDlg::SetRecordTime(const std::uint8_t* map) {
    // A null map leaves the time bar showing what it had.
    if (map != nullptr) {
        m_pTimeBar->SetRecordTime(map);
    }
}

void CControlBarDlg::SetRecordPosition(int second) {
    // The second is kept, not the pixel column, since the column is right for one width only.
    m_nRecordSecond = second;
    m_pTimeBar->SetCurrentPos(MarkerColumn(second, m_pTimeBar->contentsRect().width()));
}

void CControlBarDlg::keyPressEvent(QKeyEvent* e) {
    // Esc and Enter would close a dialog; the bar lives as long as the main
    // window.
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Accepting the key also keeps Qt from passing it on to the parent widget.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
