/*
 * Creates the main window's controls, places them from the kxlayout rectangles and decides what
 * fills each cell of the picture area: a live window, a gateway tile or a logo pane. The controls
 * are kept by id, so CreateControls must run before skins, tooltips and sizes are set. Page and
 * split belong to the current session, and paging, splitting and full screen all go through
 * Layout, which stores them and rearranges the cells. Layout uses the width and height that
 * SizeLayout last stored.
 */
#include "viewer/main/CMainLayout.h"

#include "common/db/CUiStringTable.h"
#include "livewnd/tile/CKVXLiveWnd.h"
#include "outside/Servoc/CInfoServer.h"
#include "uictrl/CBitmapSlider.h"
#include "uictrl/CImageView.h"
#include "uictrl/CLabel.h"
#include "uictrl/CSkinButton.h"
#include "uictrl/CTextClockST.h"
#include "uictrl/CxSkinButton.h"
#include "uictrl/UtrixSupport.h"
#include "viewer/lists/CServerTree.h"
#include "viewer/main/IGatewayTiles.h"
#include "viewer/session/CServerSession.h"
#include "viewer/session/CViewerConnections.h"
#include "viewer/session/ISessionWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

// One row per button; the selected bitmap also serves as the roll-over picture, and tooltip is a
// number in the string table.
struct ToolButton {
    int id;
    unsigned normal, selected, disabled;
    int tooltip;
};

// The tool buttons with their bitmaps and tooltip texts.
constexpr ToolButton kToolButtons[] = {
    {1008, 287, 288, 0, 48},   {1027, 277, 278, 0, 49},   {1011, 291, 292, 0, 50},
    {1010, 281, 282, 0, 51},   {1119, 283, 284, 0, 52},   {1006, 279, 280, 0, 53},
    {1009, 430, 431, 0, 54},   {1000, 289, 290, 0, 55},   {1198, 477, 479, 0, 56},
    {1199, 473, 475, 0, 57},   {1200, 482, 481, 0, 58},   {1017, 266, 267, 0, 59},
    {1095, 247, 248, 0, 60},   {1096, 251, 252, 537, 61}, {1097, 254, 255, 253, 62},
    {1098, 245, 246, 244, 63}, {1018, 262, 263, 0, 64},   {1019, 258, 259, 0, 65},
    {1032, 273, 274, 0, 66},   {1021, 271, 272, 270, 67}, {1078, 264, 265, 0, 68},
    {1201, 533, 530, 534, 68}, {1202, 522, 521, 523, 69}, {1203, 528, 527, 529, 70},
    {1204, 525, 524, 526, 71}, {1205, 519, 518, 520, 73},
};
// Created like the others, without bitmaps, and never shown.
constexpr int kHiddenButtons[] = {1079, 1012};
// Each number is both the control id and part of the resource name, so 1103 loads frame_1103.png.
constexpr int kFramePictures[] = {1103, 1104, 1105, 1106, 1107, 1108,
                                  1109, 1110, 1111, 1112, 1132, 1114};
// The position is the status text's index and the offset of its label's id, so the order must
// match CStatusLabels. The texts are UTF-8 and need fromUtf8.
constexpr const char* kLabelTemplates[5] = {"DVR 이름", "검색 시간", "현재 시간", "일반 녹화",
                                            "플레이 상태"};
// Runs parallel to kPanels: CreateControls pairs the two by index, so an entry added to one needs
// its partner in the other.
constexpr const char* kPanelNames[] = {"panel_ptz", "panel_channel", "panel_camera_menu",
                                       "panel_control_bar", "panel_sequence"};
constexpr int kPanels[] = {kxlayout::kPtzPanel, kxlayout::kChannelPanel, kxlayout::kCameraMenu,
                           kxlayout::kControlBar, kxlayout::kSequenceDlg};

// Null for an id without a table row, such as the hidden buttons 1079 and 1012.
const ToolButton* ToolOf(int id) {
    for (const ToolButton& b : kToolButtons) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

// Split 1 gives button 1095 and split 4 gives 1098.
int SplitButton(int split) {
    return 1094 + split;
}

// Controls that full screen hides, apart from the tabs, labels and frames.
constexpr int kShownWithControls[] = {1000, 1006, 1008, 1009, 1010, 1011, 1017,
                                      1018, 1019, 1021, 1027, 1032, 1078, 1095,
                                      1096, 1097, 1098, 1119, 1198, 1199, 1200};

}  // namespace

CMainLayout::CMainLayout(QWidget* dlg, const QString& programFolder)
    : QObject(dlg), m_pDlg(dlg), m_strProgramFolder(programFolder) {
    // Single shot: starting the timer again within the 10 ms restarts the wait, so several
    // requests in a row end in one repaint.
    m_tabRepaint.setSingleShot(true);
    m_tabRepaint.setInterval(10);
    connect(&m_tabRepaint, &QTimer::timeout, this, &CMainLayout::RepaintCurrentTab);
}

CMainLayout::~CMainLayout() = default;

QWidget* CMainLayout::Make(QWidget* w, int id) {
    utrix::SetControlId(w, id);
    return w;
}

// The dialog is passed as parent to the widgets and owns them; the maps and arrays hold plain
// pointers for lookup. Call this once, before anything that reaches a control by id.
void CMainLayout::CreateControls() {
    for (const ToolButton& b : kToolButtons) {
        auto* button = new CSkinButton(m_pDlg);
        Make(button, b.id);
        m_buttons[b.id] = button;
    }
    for (int id : kHiddenButtons) {
        auto* button = new CSkinButton(m_pDlg);
        Make(button, id);
        button->hide();
        m_buttons[id] = button;
    }
    // Has to follow the loops above: the subscript would insert a null pointer for an id not yet
    // created, and the call would go through it.
    for (int i = kFirstActionButton; i < kFirstActionButton + kActionButtons; ++i) {
        m_buttons[i]->setEnabled(false);
    }
    for (int k = 0; k < kTabs; ++k) {
        auto* tab = new CxSkinButton(m_pDlg);
        Make(tab, 1361 + k);
        tab->SetTextColor(0xFFFFFF);
        tab->setText(CViewerConnections::IdleTabText(k));
        m_pTab[static_cast<std::size_t>(k)] = tab;
    }
    for (int i = 0; i < 5; ++i) {
        auto* label = new CLabel(QString::fromUtf8(kLabelTemplates[i]), m_pDlg);
        Make(label, CStatusLabels::kFirstId + i);
        label->SetTextColor(0xEBC88A);
        label->SetBkColor(0x472104, 0, CLabel::Normal);
        label->SetFontSize(10);
        m_pLabel[static_cast<std::size_t>(i)] = label;
    }
    m_pClock = new CTextClockST(m_pDlg);
    Make(m_pClock, 1001);
    for (int id : {1134, 1135, 1136}) {
        auto* slider = new CBitmapSlider(m_pDlg);
        Make(slider, id);
        m_sliders[id] = slider;
    }
    m_pTree = new CServerTree(m_pDlg);
    for (int id : kFramePictures) {
        auto* frame = new QLabel(m_pDlg);
        Make(frame, id);
        frame->setScaledContents(true);
        frame->setPixmap(QPixmap(QStringLiteral(":/viewer/frame_%1.png").arg(id)));
        // The frames are made after the buttons, tabs and labels and would lie on top of them;
        // lowering puts them behind.
        frame->lower();
        m_frames[id] = frame;
    }
    for (std::size_t i = 0; i < std::size(kPanels); ++i) {
        // The panels' contents belong to their own areas; here they are
        // only places.
        auto* panel = new QWidget(m_pDlg);
        panel->setObjectName(QString::fromLatin1(kPanelNames[i]));
        panel->hide();
        m_panels[kPanels[i]] = panel;
    }
}

void CMainLayout::SetSkins() {
    for (const ToolButton& b : kToolButtons) {
        m_buttons[b.id]->LoadBitmaps(b.normal, b.selected, 0, b.disabled);
        m_buttons[b.id]->SetRollOver(b.selected);
    }
    for (int k = 0; k < kTabs; ++k) {
        // Each tab owns two consecutive bitmaps, normal and selected: tab 0 has 327 and 328, tab 2
        // has 331 and 332. SetTabLook uses the same formula, so change both together.
        const unsigned normal = 327 + 2 * static_cast<unsigned>(k);
        TabButton(k)->SetSkin(normal, normal + 1, normal + 1, 0, 0, 0);
        TabButton(k)->BtnSelect(false);
    }
}

void CMainLayout::SetTooltips() {
    for (const ToolButton& b : kToolButtons) {
        m_buttons[b.id]->setToolTip(UiText(b.tooltip));
    }
}

// Stores the size for later Layout calls and the return from full screen, then moves the dialog to
// the origin. It places the controls only; the picture cells follow with the next Layout.
void CMainLayout::SizeLayout(int W, int H) {
    m_nW = W;
    m_nH = H;
    m_pDlg->resize(W, H);
    m_pDlg->move(0, 0);
    for (const auto& [id, r] : kxlayout::SizeLayoutRects(W, H)) {
        QWidget* w = nullptr;
        // Negative ids are panels and the rest are control ids. The id ranges below turn into
        // array indexes, so 1140 is label 2 and 1363 is tab 2. An id that matches nothing leaves w
        // null and is skipped.
        if (id < 0) {
            w = Panel(id);
        } else if (auto b = m_buttons.find(id); b != m_buttons.end()) {
            w = b->second;
        } else if (auto f = m_frames.find(id); f != m_frames.end()) {
            w = f->second;
        } else if (auto s = m_sliders.find(id); s != m_sliders.end()) {
            w = s->second;
        } else if (id == 1001) {
            w = m_pClock;
        } else if (id == CServerTree::kControlId) {
            w = m_pTree;
        } else if (id >= 1138 && id <= 1142) {
            w = m_pLabel[static_cast<std::size_t>(id - 1138)];
        } else if (id >= 1361 && id <= 1365) {
            w = m_pTab[static_cast<std::size_t>(id - 1361)];
        }
        if (w != nullptr) {
            w->setGeometry(r.x, r.y, r.w, r.h);
        }
    }
}

// Layout needs these panes, since it falls back on them for cells without a window. Those from
// kPlaces up can show nothing but the logo.
void CMainLayout::CreatePanes(const QString& logoPath) {
    for (int p = 0; p < kxlayout::kPanes; ++p) {
        m_pane[static_cast<std::size_t>(p)].Create(m_pDlg, m_strProgramFolder, logoPath, p);
    }
}

// Uses find, not the subscript, so asking for an unknown id gives null and adds no entry to the
// map.
CSkinButton* CMainLayout::Button(int id) const {
    auto it = m_buttons.find(id);
    return it != m_buttons.end() ? it->second : nullptr;
}

CBitmapSlider* CMainLayout::Slider(int id) const {
    auto it = m_sliders.find(id);
    return it != m_sliders.end() ? it->second : nullptr;
}

QWidget* CMainLayout::Panel(int panel) const {
    auto it = m_panels.find(panel);
    return it != m_panels.end() ? it->second : nullptr;
}

int CMainLayout::CurrentTab() const {
    return m_pConnections != nullptr ? m_pConnections->CurrentTab() : 0;
}

// Gives -1 unless a live place is selected on the tab now shown; a selection on another tab or of
// a gateway tile does not count.
int CMainLayout::SelectedPlace() const {
    if (m_pConnections == nullptr ||
        m_pConnections->SelectedKind() != CViewerConnections::Selection::kLive ||
        m_pConnections->SelectedTab() != CurrentTab()) {
        return -1;
    }
    return m_pConnections->SelectedPlace();
}

// Any negative place clears the live selection; otherwise the place is selected on the current
// tab.
void CMainLayout::SetSelectedPlace(int place) {
    if (m_pConnections == nullptr) {
        return;
    }
    if (place < 0) {
        m_pConnections->ClearSelectedLive();
    } else {
        m_pConnections->SelectLive(CurrentTab(), place);
    }
}

// SelectedPlace has already ruled out selections on other tabs, so the place can be looked up in
// the current session.
CKVXLiveWnd* CMainLayout::SelectedLiveWnd() const {
    const int place = SelectedPlace();
    CServerSession* s = Current();
    ISessionWindow* w = place >= 0 && s != nullptr ? s->Window(place) : nullptr;
    return w != nullptr ? w->LiveWnd() : nullptr;
}

CKVXGateWnd* CMainLayout::SelectedGateWnd() const {
    if (m_pConnections == nullptr || m_pGateways == nullptr ||
        m_pConnections->SelectedKind() != CViewerConnections::Selection::kGate ||
        m_pConnections->SelectedTab() != CurrentTab()) {
        return nullptr;
    }
    return m_pGateways->GateWindow(CurrentTab(), m_pConnections->SelectedPlace());
}

CServerSession* CMainLayout::Current() const {
    return m_pConnections != nullptr ? m_pConnections->CurrentSession() : nullptr;
}

// The state decides first, which also covers a session without a server. Otherwise the model must
// be 0x9000 or above, except 0xFF00: 0x8FFF fails and 0x9001 passes.
bool CMainLayout::IsGatewayTab(const CServerSession& s) const {
    if (s.m_byState == CServerSession::kGateway) {
        return true;
    }
    if (s.m_pServer == nullptr) {
        return false;
    }
    const auto model = s.m_pServer->String2Model();
    return model >= 0x9000 && model != 0xFF00;
}

// Reduces a session to the values that the paging functions need. Without a session the default
// PageTab is returned, and without a server the model is 0.
kxlayout::PageTab CMainLayout::PageTabOf(const CServerSession* s) const {
    kxlayout::PageTab tab;
    if (s == nullptr) {
        return tab;
    }
    tab.state = s->m_byState;
    tab.hasServer = s->m_pServer != nullptr;
    tab.model = s->m_pServer != nullptr ? s->m_pServer->String2Model() : 0;
    return tab;
}

// A split without a table row is ignored: split 0 would be button 1094, which does not exist.
void CMainLayout::SetSplitButtonLook(int split, bool selected) {
    const ToolButton* b = ToolOf(SplitButton(split));
    CSkinButton* button = Button(SplitButton(split));
    if (b == nullptr || button == nullptr) {
        return;
    }
    // The chosen split shows its selected bitmap at rest too.
    button->LoadBitmaps(selected ? b->selected : b->normal, b->selected, 0, b->disabled);
    button->update();
}

// Puts a session window into a cell and hides the logo pane of the same place. The window gets its
// rectangle before it is shown. Clearing m_bDoubleSize ends a zoom, because the window now has a
// single cell again and ZoomPlace must not take it for a doubled one.
void CMainLayout::PlaceWindow(CServerSession& s, int place, const kxlayout::Rect& cell, int split) {
    ISessionWindow* w = s.Window(place);
    if (w == nullptr) {
        return;
    }
    w->SetShowRect(cell.x, cell.y, cell.w, cell.h, static_cast<std::uint8_t>(split));
    if (CKVXLiveWnd* tile = w->LiveWnd()) {
        tile->m_bDoubleSize = 0;
    }
    w->Show(true);
    m_pane[static_cast<std::size_t>(place)].Show(false);
}

// Arranges one page of the current tab. Each pane index is handled once: places off the page are
// hidden along with their pane, and places on it get either their window or the logo. The
// selection is adjusted last, when the new page is settled. page is the first place shown, not a
// page count. While closing it does nothing.
void CMainLayout::Layout(int page, int split) {
    if (m_bClosing) {
        return;
    }
    CServerSession* s = Current();
    if (s != nullptr) {
        // The old split's button must get its normal look back before m_bySplit is overwritten,
        // since that field is the only note of which button was lit.
        if (s->m_bySplit != split) {
            SetSplitButtonLook(s->m_bySplit, false);
            SetSplitButtonLook(split, true);
            s->m_bySplit = static_cast<std::uint8_t>(split);
        }
        s->m_nPage = page;
        // Runs after split and page are stored, so the hook finds the new values in the session.
        // Full screen and tabs that are not live skip it.
        if (s->m_byState == CServerSession::kLive && !m_bFullScreen && m_livePageHook) {
            m_livePageHook();
        }
    }
    const int tab = CurrentTab();
    for (int p = 0; p < kxlayout::kPanes; ++p) {
        CScreenPane& pane = m_pane[static_cast<std::size_t>(p)];
        const bool visible = kxlayout::PlaceVisible(page, split, p);
        // Cells count from the start of the page: with page 4 and split 2, place 6 goes into cell
        // 2. For a place off the page the result is not used.
        const kxlayout::Rect cell = kxlayout::CellRect(m_nW, m_nH, split, p - page, m_bFullScreen);
        if (visible) {
            pane.SetRect(cell.x, cell.y, cell.w, cell.h);
        }
        if (!visible) {
            pane.Show(false);
            if (p < kxlayout::kPlaces && s != nullptr) {
                if (IsGatewayTab(*s)) {
                    if (m_pGateways != nullptr) {
                        m_pGateways->Show(tab, p, false);
                    }
                } else if (ISessionWindow* w = s->Window(p)) {
                    w->Show(false);
                }
            }
            continue;
        }
        // Without a session, or past the last place, there is no window to put here, so the cell
        // shows its logo.
        if (p >= kxlayout::kPlaces || s == nullptr) {
            if (!pane.IsShown()) {
                pane.Show(true);
            }
            continue;
        }
        // Gateway tabs have no session windows in use here; the tiles are placed and shown through
        // m_pGateways, and the pane is hidden even if that is null.
        if (IsGatewayTab(*s)) {
            pane.Show(false);
            if (m_pGateways != nullptr) {
                m_pGateways->Place(tab, p, cell.x, cell.y, cell.w, cell.h, split);
                m_pGateways->Show(tab, p, true);
            }
            continue;
        }
        ISessionWindow* w = s->Window(p);
        const bool open = w != nullptr && w->IsConnected();
        if (s->m_pServer != nullptr) {
            if (!open) {
                // A virtual tab places a window that is not connected if its channel bit is set.
                // With mask 0x0005, places 0 and 2 keep their windows and the other unconnected
                // places show the logo.
                if (s->IsVirtual() && (s->m_wChannelMask.load() & (1u << p)) != 0) {
                    PlaceWindow(*s, p, cell, split);
                } else if (!pane.IsShown()) {
                    pane.Show(true);
                }
                continue;
            }
            // Lifts the window's own pause as it comes onto the page, but only on a live tab that
            // is not paused as a whole.
            if (s->m_bPause == 0 && s->m_byState == CServerSession::kLive) {
                w->SetPause(false);
            }
            PlaceWindow(*s, p, cell, split);
            continue;
        }
        // A session without a server can still have connected windows, and these are placed like
        // the others.
        if (open) {
            PlaceWindow(*s, p, cell, split);
        } else if (!pane.IsShown()) {
            pane.Show(true);
        }
    }
    // In 1 x 1 the selection follows the page; otherwise it stays only while
    // its place is on the page.
    if (m_pConnections != nullptr && m_pConnections->SelectedPane() >= 0) {
        // A selected logo pane does not outlast a layout. Its mark is removed first, because
        // ClearSelection would lose the index needed to find the pane.
        if (CImageView* view =
                m_pane[static_cast<std::size_t>(m_pConnections->SelectedPane())].View()) {
            view->NotSelectImage();
        }
        m_pConnections->ClearSelection();
    }
    if (const int selected = SelectedPlace(); selected >= 0) {
        // The tiles draw the selection border themselves, so it moves with it.
        auto border = [s](int place, bool on) {
            ISessionWindow* w = s != nullptr ? s->Window(place) : nullptr;
            if (CKVXLiveWnd* tile = w != nullptr ? w->LiveWnd() : nullptr) {
                on ? tile->SelectChannel() : tile->DeselectChannel();
            }
        };
        // With place 5 selected and page 6 shown alone, the border leaves 5, goes to 6, and 6
        // becomes the selection. In larger splits a selection that left the page is dropped, not
        // moved.
        if (split == 1) {
            if (selected != page) {
                border(selected, false);
                border(page, true);
            }
            SetSelectedPlace(page);
        } else if (!kxlayout::PlaceVisible(page, split, selected)) {
            border(selected, false);
            SetSelectedPlace(-1);
        }
    }
    m_pDlg->update();
}

// Repeats the layout with the stored page and split; without a session it shows page 0 in 4 x 4.
void CMainLayout::ApplyLayout() {
    if (CServerSession* s = Current()) {
        Layout(s->m_nPage, s->m_bySplit);
    } else {
        Layout(0, 4);
    }
}

// Acts on whichever tab is current, so to hide a tab's windows it must be called before the
// current tab changes.
void CMainLayout::HideCurrentWindows() {
    CServerSession* s = Current();
    if (s == nullptr) {
        return;
    }
    if (IsGatewayTab(*s)) {
        if (m_pGateways != nullptr) {
            for (int p = 0; p < kxlayout::kPlaces; ++p) {
                m_pGateways->Show(CurrentTab(), p, false);
            }
        }
        return;
    }
    s->HideWindows();
}

void CMainLayout::SetTabLook(int tab, bool current) {
    CxSkinButton* button = TabButton(tab);
    if (button == nullptr) {
        return;
    }
    // The current tab shows its selected bitmap at rest too: tab 1 goes from 329 to 330.
    const unsigned normal = 327 + 2 * static_cast<unsigned>(tab);
    button->SetSkin(current ? normal + 1 : normal, normal + 1, normal + 1, 0, 0, 0);
    button->BtnSelect(current);
}

void CMainLayout::RepaintCurrentTab() {
    if (CxSkinButton* b = TabButton(CurrentTab())) {
        b->update();
    }
}

// Mode 2 enlarges a tile over its neighbour cells and any other mode puts it back. Covered cells
// are only hidden, so restoring means showing the same ones again. In 1 x 1 there is nothing to
// cover and the call returns.
void CMainLayout::ZoomPlace(int place, int mode) {
    CServerSession* s = Current();
    if (s == nullptr || s->m_bySplit == 1) {
        return;
    }
    const int split = s->m_bySplit;
    const int page = s->m_nPage;
    // The place must be on the current page: in 3 x 3 from page 0 the cells are 0 to 8, so place 9
    // is refused.
    const int cell = place - page;
    if (cell < 0 || cell >= split * split) {
        return;
    }
    const auto covered = kxlayout::ZoomCovered(split, cell);
    // Finds the widget that fills a cell: the live window if the channel's bit is set and it has
    // one, otherwise the pane's view. Past the last place it is null, which the callers skip.
    auto coverOf = [&](int coveredCell) -> QWidget* {
        const int p = page + coveredCell;
        if (p < 0 || p >= kxlayout::kPlaces) {
            return nullptr;
        }
        ISessionWindow* w = s->Window(p);
        if ((s->m_wChannelMask.load() & (1u << p)) != 0 && w != nullptr &&
            w->LiveWnd() != nullptr) {
            return w->LiveWnd();
        }
        return m_pane[static_cast<std::size_t>(p)].View();
    };
    ISessionWindow* own = s->Window(place);
    CKVXLiveWnd* tile = own != nullptr ? own->LiveWnd() : nullptr;
    if (mode == 2) {
        // In 3 x 3 and 4 x 4 another doubled tile may lie in the cells needed. It has to be
        // restored before the hiding below, because restoring shows the cells it covered, which
        // may be among these. The nested call uses mode 1 and so goes no deeper.
        if (split >= 3) {
            // Free the cells first: a doubled neighbour there is restored.
            for (int c : covered) {
                const int p = page + c;
                if (p < 0 || p >= kxlayout::kPlaces) {
                    continue;
                }
                ISessionWindow* w = s->Window(p);
                if (w != nullptr && w->LiveWnd() != nullptr && w->LiveWnd()->m_bDoubleSize != 0) {
                    ZoomPlace(p, 1);
                }
            }
        }
        if (tile != nullptr) {
            tile->SetChangeSize(2, kxlayout::ZoomAnchor(split, cell));
        }
        for (int c : covered) {
            if (QWidget* w = coverOf(c)) {
                w->hide();
            }
        }
    } else {
        if (tile != nullptr) {
            tile->SetChangeSize(1, 0);
        }
        for (int c : covered) {
            if (QWidget* w = coverOf(c)) {
                w->show();
            }
        }
    }
}

// Each id in kShownWithControls and both kinds of panel must exist by now, since the lookups are
// used without a null test.
void CMainLayout::ShowControls(bool show) {
    m_pClock->setVisible(show);
    for (auto& [id, frame] : m_frames) {
        frame->setVisible(show);
    }
    for (CLabel* l : m_pLabel) {
        l->setVisible(show);
    }
    for (int id : kShownWithControls) {
        Button(id)->setVisible(show);
    }
    m_pTree->setVisible(show);
    for (auto& [id, slider] : m_sliders) {
        slider->setVisible(show);
    }
    for (CxSkinButton* t : m_pTab) {
        t->setVisible(show);
    }
    Panel(kxlayout::kControlBar)->setVisible(show);
    // The camera menu and the PTZ panel are hidden whichever way the call goes, so they stay shut
    // when the controls return.
    Panel(kxlayout::kCameraMenu)->hide();
    Panel(kxlayout::kPtzPanel)->hide();
    CServerSession* s = Current();
    const int state = s != nullptr ? static_cast<int>(s->m_byState) : 0;
    // A state that is neither 0, live nor gateway counts as playback. The action buttons and the
    // channel panel exclude each other: playback shows the buttons, the rest show the panel.
    const bool playback =
        state != 0 && state != CServerSession::kLive && state != CServerSession::kGateway;
    ShowActionButtons(show && playback);
    Panel(kxlayout::kChannelPanel)->setVisible(show && !playback);
}

// The flag must be set before Layout, which passes it to CellRect and skips the live page hook
// because of it. The split is kept, but the view starts again at page 0. The dialog takes the
// focus so that key presses reach it.
void CMainLayout::EnterFullScreen() {
    ShowControls(false);
    m_bFullScreen = true;
    m_status.SetFullScreen(true);
    m_pDlg->setGeometry(0, 0, m_nW, m_nH);
    m_pDlg->setFocus();
    CServerSession* s = Current();
    Layout(0, s != nullptr ? s->m_bySplit : 4);
}

// Clears the flag first, so that Layout computes cells for the normal window. The controls get
// their places back before they are shown, and the cells come last, again from page 0.
void CMainLayout::LeaveFullScreen() {
    m_bFullScreen = false;
    m_status.SetFullScreen(false);
    SizeLayout(m_nW, m_nH);
    ShowControls(true);
    CServerSession* s = Current();
    Layout(0, s != nullptr ? s->m_bySplit : 4);
}

void CMainLayout::OnPageButton(bool next) {
    CServerSession* s = Current();
    if (s == nullptr) {
        return;
    }
    const kxlayout::PageTab tab = PageTabOf(s);
    const int page = next ? kxlayout::NextPage(tab, s->m_bySplit, s->m_nPage)
                          : kxlayout::PrevPage(tab, s->m_bySplit, s->m_nPage);
    // At the end of the pages the number stays the same, and the layout is not repeated.
    if (page != s->m_nPage) {
        Layout(page, s->m_bySplit);
    }
}

void CMainLayout::OnSplitButton(int split) {
    CServerSession* s = Current();
    if (s == nullptr || s->m_bySplit == split) {
        return;
    }
    // The start page depends on the selected place, or on -1 when no live place of this tab is
    // selected.
    Layout(kxlayout::SplitStartPage(split, SelectedPlace()), split);
}

// m_status holds the texts and the labels only mirror them, so each method that changes m_status
// ends with this call.
void CMainLayout::CopyStatus() {
    for (int i = 0; i < 5; ++i) {
        m_pLabel[static_cast<std::size_t>(i)]->SetText(m_status.Text(i));
    }
}

void CMainLayout::ResetStatus(const QString& name) {
    std::array<QString, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = QString::fromUtf8(kLabelTemplates[i]);
    }
    // An empty name keeps the template text; any other replaces only the name, and the remaining
    // four go back to their templates.
    if (!name.isEmpty()) {
        texts[CStatusLabels::kName] = name;
    }
    m_status.Reset(texts);
    CopyStatus();
}

void CMainLayout::SetStatus(const QString& name, const QString& time, const QString& text1,
                            const QString& text2) {
    m_status.SetStatus(name, time, text1, text2);
    CopyStatus();
}

void CMainLayout::UpdateStatus(int flag, const QString& time, const QString& now,
                               const QString& text1, const QString& text2) {
    m_status.UpdateStatus(flag, time, now, text1, text2);
    CopyStatus();
}

void CMainLayout::SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                                 const QString& text2) {
    m_status.SetStatusTimes(time, now, text1, text2);
    CopyStatus();
}

// A tab number out of range is ignored.
void CMainLayout::SetTabText(int tab, const QString& text) {
    if (tab >= 0 && tab < kTabs) {
        TabButton(tab)->setText(text);
    }
}

// Button 1095 for 1 x 1 is left alone and cannot be disabled here.
void CMainLayout::EnableSplitButtons(bool twoByTwo, bool threeByThree, bool fourByFour) {
    Button(1096)->setEnabled(twoByTwo);
    Button(1097)->setEnabled(threeByThree);
    Button(1098)->setEnabled(fourByFour);
}

// Changes visibility only; CreateControls disabled these buttons, and showing them does not enable
// them.
void CMainLayout::ShowActionButtons(bool show) {
    for (int i = kFirstActionButton; i < kFirstActionButton + kActionButtons; ++i) {
        Button(i)->setVisible(show);
    }
}

// Shows the first count panes and hides none; a larger count stops at kPanes.
void CMainLayout::ShowLogoPanes(int count) {
    for (int p = 0; p < count && p < kxlayout::kPanes; ++p) {
        m_pane[static_cast<std::size_t>(p)].Show(true);
    }
}

void CMainLayout::ShowPageLogos() {
    CServerSession* s = Current();
    const int split = s != nullptr ? s->m_bySplit : 4;
    int page = s != nullptr ? s->m_nPage : 0;
    // In 1 x 1 the selected place stands for the page, and std::max turns -1, no selection, into
    // place 0.
    if (split == 1) {
        page = std::max(SelectedPlace(), 0);
    }
    for (int p = 0; p < kxlayout::kPanes; ++p) {
        if (kxlayout::PlaceVisible(page, split, p)) {
            m_pane[static_cast<std::size_t>(p)].Show(true);
        }
    }
}
