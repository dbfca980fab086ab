/*
 * Builds the panel's controls once and then keeps them equal to a CChannelPanelState. A choice in
 * a list or radio goes to one of the state's Choose methods; changes in the state come back
 * through its changed hook to Sync, which rewrites texts, selections, visibility and button faces.
 * The action buttons bypass the state and call the handler set by SetActionHandler. Control ids
 * link the two sides, since Sync asks the state about a control by its id.
 */
#include "viewer/channels/CChannelPanelDlg.h"

#include "common/db/CUiStringTable.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTalvekStatic.h"
#include "uictrl/UtrixSupport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

using State = CChannelPanelState;

// The panel's face: the main window's dark blue, so the white labels read.
const QColor kFace(0x10, 0x22, 0x3d);

// Rows of the value part: label, then the static and the list in one place.
struct Row {
    int label, value, list;
    const char* text;
    int y;
};
// Rows are 38 pixels apart. y is the top of the value, and the label sits 3 pixels lower, so the
// first label starts at 17.
constexpr Row kRows[4] = {
    {State::kLabelMode, State::kStaticMode, 0, "Mode", 14},
    {State::kLabelResolution, State::kStaticResolution, State::kListResolution, "Res", 52},
    {State::kLabelFrameRate, State::kStaticFrameRate, State::kListFrameRate, "Frame", 90},
    {State::kLabelBitrate, State::kStaticBitrate, State::kListBitrate, "Bit", 128},
};
// Labels end at 11 + 44 = 55, just before the values at 58. The values end at 58 + 121 = 179,
// which leaves 10 pixels of the panel's width of 189.
constexpr int kLabelX = 11;
constexpr int kLabelW = 44;
constexpr int kValueX = 58;
constexpr int kValueW = 121;
constexpr int kValueH = 22;

// With no background fill of its own, the widget lets the face drawn in paintEvent show through.
void WhiteText(QWidget* w) {
    QPalette p = w->palette();
    // Only the caption: a radio's mark keeps the style's colours.
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(false);
}

}  // namespace

CChannelPanelDlg::CChannelPanelDlg(CChannelPanelState::Sources sources, IChannelCalls* calls,
                                   QWidget* parent)
    : QDialog(parent), m_state(std::move(sources), calls) {
    // QDialog turns a window type of 0 into Qt::Dialog, so the panel would be
    // a window of its own; it belongs inside the main window's panel place.
    if (parent != nullptr) {
        setWindowFlags(Qt::Widget);
    }
    setObjectName(QStringLiteral("dlg_%1").arg(IDD));
    resize(kWidth, kHeight);
    CreateControls();
    // Sync touches every control, so the hook is set only after CreateControls. Init then fires
    // the hook, which gives the controls their first real contents.
    m_state.SetChangedHook([this] { Sync(); });
    m_state.Init();
    // A child hidden explicitly does not appear when its parent is shown, so the owner has to call
    // show() on the panel itself.
    hide();
}

CChannelPanelDlg::~CChannelPanelDlg() = default;

void CChannelPanelDlg::CreateControls() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        auto* label = new QLabel(QString::fromLatin1(row.text), this);
        utrix::SetControlId(label, row.label);
        label->setGeometry(kLabelX, row.y + 3, kLabelW, 16);
        WhiteText(label);
        m_pLabel[i] = label;
        auto* value = new CTalvekStatic(this);
        utrix::SetControlId(value, row.value);
        value->setGeometry(kValueX, row.y, kValueW, kValueH);
        m_pStatic[i] = value;
    }
    // These texts last only until Init runs in the constructor, whose Sync replaces them with
    // dashes.
    m_pStatic[0]->setText(QStringLiteral("MPEG4"));
    m_pStatic[1]->setText(QStringLiteral("352 X 240(CIF)"));
    m_pStatic[2]->setText(QStringLiteral(" 1 fps / 1 sec"));
    m_pStatic[3]->setText(QStringLiteral("0"));

    m_pMpeg4 = new QRadioButton(QStringLiteral("MPEG4"), this);
    m_pJpeg = new QRadioButton(QStringLiteral("JPEG"), this);
    utrix::SetControlId(m_pMpeg4, State::kRadioMpeg4);
    utrix::SetControlId(m_pJpeg, State::kRadioJpeg);
    // The two radios share the width of one value: 62 + 59 = 121.
    m_pMpeg4->setGeometry(kValueX, kRows[0].y, 62, kValueH);
    m_pJpeg->setGeometry(kValueX + 62, kRows[0].y, kValueW - 62, kValueH);
    WhiteText(m_pMpeg4);
    WhiteText(m_pJpeg);
    m_pCodec = new QButtonGroup(this);
    // The group ids match the state's radio numbers: 0 for MPEG4 and 1 for JPEG, each one less
    // than the codec number given to ShowCodec.
    m_pCodec->addButton(m_pMpeg4, 0);
    m_pCodec->addButton(m_pJpeg, 1);
    // setChecked does not emit clicked, so Sync can set the radios without sending anything to the
    // device.
    connect(m_pMpeg4, &QRadioButton::clicked, this, [this] { m_state.ChooseCodec(0); });
    connect(m_pJpeg, &QRadioButton::clicked, this, [this] { m_state.ChooseCodec(1); });

    auto makeList = [this](int id, int y, const QStringList& items) {
        auto* list = new QComboBox(this);
        utrix::SetControlId(list, id);
        list->setGeometry(kValueX, y, kValueW, kValueH);
        // Only the frame rate list, with 31 items, is longer than this and has to scroll.
        list->setMaxVisibleItems(12);
        list->addItems(items);
        return list;
    };
    m_pResolution = makeList(State::kListResolution, kRows[1].y, State::InitialResolutionItems());
    m_pFrameRate = makeList(State::kListFrameRate, kRows[2].y, State::FrameRateItems());
    m_pBitrate = makeList(State::kListBitrate, kRows[3].y, State::BitrateItems());
    // activated: the operator's choice only, never the panel's own changes.
    connect(m_pResolution, &QComboBox::activated, this,
            [this](int item) { m_state.ChooseResolution(item); });
    connect(m_pFrameRate, &QComboBox::activated, this,
            [this](int item) { m_state.ChooseFrameRate(item); });
    connect(m_pBitrate, &QComboBox::activated, this,
            [this](int item) { m_state.ChooseBitrate(item); });

    for (int i = 0; i < State::kButtons; ++i) {
        const State::ButtonSpec& spec = State::Buttons()[static_cast<std::size_t>(i)];
        auto* button = new CSkinButton(this);
        utrix::SetControlId(button, spec.id);
        button->setGeometry(spec.x, spec.y, State::kButtonSize, State::kButtonSize);
        button->LoadBitmaps(spec.normal, spec.pressed, 0, spec.disabled);
        button->SetRollOver(spec.pressed);
        button->setToolTip(UiText(spec.tooltip));
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // The handler is looked up at the click, so it may be set after the panel is built. Until
        // then clicks do nothing.
        connect(button, &QAbstractButton::clicked, this, [this, spec] {
            if (m_onAction) {
                m_onAction(spec.action, spec.flag);
            }
        });
        m_pButton[static_cast<std::size_t>(i)] = button;
    }
}

// Runs on each change the state reports, several times during one Refresh, so it sets everything
// from the state and relies on nothing from the previous run.
void CChannelPanelDlg::Sync() {
    const auto syncList = [this](QComboBox* list, const QStringList& items, int selection, int id) {
        const QSignalBlocker block(list);
        QStringList now;
        for (int i = 0; i < list->count(); ++i) {
            now << list->itemText(i);
        }
        // Refills only when the texts differ, for example when the first seven resolutions give
        // way to the three of one standard.
        if (now != items) {
            list->clear();
            list->addItems(items);
        }
        // An index the list does not have becomes -1, which leaves the list with no current item.
        list->setCurrentIndex(selection >= 0 && selection < list->count() ? selection : -1);
        list->setEnabled(m_state.ListsEnabled());
        list->setVisible(m_state.IsControlShown(id));
    };
    syncList(m_pResolution, m_state.ResolutionItems(), m_state.ResolutionSelection(),
             State::kListResolution);
    syncList(m_pFrameRate, State::FrameRateItems(), m_state.FrameRateSelection(),
             State::kListFrameRate);
    syncList(m_pBitrate, State::BitrateItems(), m_state.BitrateSelection(), State::kListBitrate);

    {
        const QSignalBlocker block(m_pCodec);
        // Neither radio is on for a codec the list does not know.
        m_pCodec->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked by code, so both radios
        // are set while exclusivity is off.
        m_pMpeg4->setChecked(m_state.CodecRadio() == 0);
        m_pJpeg->setChecked(m_state.CodecRadio() == 1);
        m_pCodec->setExclusive(true);
    }
    for (QRadioButton* radio : {m_pMpeg4, m_pJpeg}) {
        radio->setEnabled(m_state.ListsEnabled());
        radio->setVisible(m_state.IsControlShown(utrix::ControlId(radio)));
    }
    for (CTalvekStatic* value : m_pStatic) {
        const int id = utrix::ControlId(value);
        value->setText(m_state.StaticText(id));
        value->setVisible(m_state.IsControlShown(id));
    }
    for (int i = 0; i < State::kButtons; ++i) {
        const State::ButtonSpec& spec = State::Buttons()[static_cast<std::size_t>(i)];
        const State::ButtonLook& look = m_state.Button(i);
        CSkinButton* button = m_pButton[static_cast<std::size_t>(i)];
        // Only the normal picture changes with the state: a toggle that is on uses its pressed
        // picture there. The pressed and disabled pictures stay those of the spec.
        button->LoadBitmaps(look.normal, spec.pressed, 0, spec.disabled);
        button->setEnabled(look.enabled);
        button->update();
    }
}

void CChannelPanelDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kFace);
}

void CChannelPanelDlg::keyPressEvent(QKeyEvent* e) {
    // The panel never closes itself: Esc and Enter go nowhere.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Accepting the key also stops it from travelling on to the parent widget.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
