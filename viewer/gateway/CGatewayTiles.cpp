/*
 * Keeps a hidden monitor control and a gateway window for each tab and channel and joins the two.
 * A connection call goes to the control; its logged-in state returns through OnMonitorState, which
 * starts the channel, and frames then arrive in OnMonitorFrame, which draws them in the window of
 * the same tab and channel. The arrays share one index, gateid::EntryIndex, and hold null where
 * nothing was made, so the calls here do nothing for such entries. Create has to run first;
 * CloseAll undoes it.
 */
#include "viewer/gateway/CGatewayTiles.h"

#include "gatewnd/CKVXGateWnd.h"
#include "outside/ZelkControls/IFrameInfo.h"

#include <QWidget>

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 243;
constexpr short kStartKind = 2;
constexpr short kStartRate = 10;
constexpr long kQueueDepth = 100;

// The frame information's places read before the draw flag, in order, and
// those read (and ignored) for a frame that is not drawn.
constexpr int kLeadingPlaces[] = {19, 20, 21, 23, 22, 24, 25, 26, 27, 28, 12};
constexpr int kNoDrawPlaces[] = {11, 17, 16, 9, 10, 7, 13, 8, 14, 15};

}  // namespace

CGatewayTiles::CGatewayTiles(QWidget* mainWindow, const QString& programFolder, Host host,
                             const QString& settingsFile)
    : m_pMainWindow(mainWindow),
      m_strProgramFolder(programFolder),
      m_host(std::move(host)),
      m_strSettingsFile(settingsFile) {}

// The main window is the Qt parent of these widgets and would delete them as its children, while
// the arrays hold plain pointers. The tiles therefore have to be closed before that window goes.
CGatewayTiles::~CGatewayTiles() {
    CloseAll();
}

// EntryIndex checks nothing, so the lookups ask here first: tab 0 with channel 16 would otherwise
// give index 16, which is tab 1, channel 0.
bool CGatewayTiles::Valid(int tab, int channel) {
    return tab >= 0 && tab < gateid::kTabs && channel >= 0 && channel < gateid::kChannels;
}

// Meant to run once, since a second run would overwrite the pointers without freeing what they
// point to.
void CGatewayTiles::Create() {
    for (int tab = 0; tab < gateid::kTabs; ++tab) {
        for (int channel = 0; channel < gateid::kChannels; ++channel) {
            const int i = gateid::EntryIndex(tab, channel);
            auto* ctrl = new CZelkMonitorCtrl;
            // The id and the array index differ: tab 2, channel 3 has id 2501 + 40 + 3 = 2544 but
            // index 2 x 16 + 3 = 35.
            if (ctrl->Create(m_pMainWindow, 0, 0, kWidth, kHeight, gateid::ControlId(tab, channel),
                             this)) {
                ctrl->SetProperty42(1);
                ctrl->SetProperty40(2);
                ctrl->hide();
                // A control that does not take the queue depth is not one
                // this viewer can work with.
                if (ctrl->CallPlace118(kQueueDepth) == 0) {
                    m_pMonitor[i] = ctrl;
                    m_pInterface[i] = ctrl->Control();
                } else {
                    delete ctrl;
                }
            } else {
                // The entry stays null, and that alone makes Available refuse the whole tab.
                delete ctrl;
            }
            // Made even when the control was not, so a tab that cannot be connected still has
            // windows to place and show.
            auto* wnd = new CKVXGateWnd(m_strProgramFolder, m_pMainWindow, m_strSettingsFile);
            wnd->Create(0, 0, kWidth, kHeight, 0);
            wnd->setObjectName(QStringLiteral("gate_%1_%2").arg(tab).arg(channel));
            wnd->hide();
            m_pGateWnd[i] = wnd;
        }
    }
}

bool CGatewayTiles::Available(int tab) const {
    if (tab < 0 || tab >= gateid::kTabs) {
        return false;
    }
    for (int channel = 0; channel < gateid::kChannels; ++channel) {
        if (m_pMonitor[gateid::EntryIndex(tab, channel)] == nullptr) {
            return false;
        }
    }
    return true;
}

CZelkMonitorCtrl* CGatewayTiles::MonitorCtrl(int tab, int channel) const {
    return Valid(tab, channel) ? m_pMonitor[gateid::EntryIndex(tab, channel)] : nullptr;
}

CKVXGateWnd* CGatewayTiles::GateWnd(int tab, int channel) const {
    return Valid(tab, channel) ? m_pGateWnd[gateid::EntryIndex(tab, channel)] : nullptr;
}

void CGatewayTiles::Place(int tab, int place, int x, int y, int cx, int cy, int /*split*/) {
    if (CKVXGateWnd* wnd = GateWnd(tab, place)) {
        wnd->SetShowRect(x, y, cx, cy);
    }
}

void CGatewayTiles::Show(int tab, int place, bool show) {
    if (CKVXGateWnd* wnd = GateWnd(tab, place)) {
        wnd->setVisible(show);
    }
}

// The control goes before its window, so no frame can arrive for a deleted window. Clearing each
// pointer makes a second call, such as the destructor's, harmless.
void CGatewayTiles::CloseAll() {
    for (int i = 0; i < gateid::kEntries; ++i) {
        if (m_pMonitor[i] != nullptr) {
            m_pMonitor[i]->Disconnect();
            delete m_pMonitor[i];
            m_pMonitor[i] = nullptr;
            m_pInterface[i] = nullptr;
        }
        if (m_pGateWnd[i] != nullptr) {
            m_pGateWnd[i]->CHClose();
            delete m_pGateWnd[i];
            m_pGateWnd[i] = nullptr;
        }
    }
}

void CGatewayTiles::ConnectMonitor(int tab, int place, const QString& address, std::uint16_t port,
                                   const QString& loginId, const QString& loginPw) {
    if (CZelkMonitorCtrl* ctrl = MonitorCtrl(tab, place)) {
        // The control takes a signed port: 40000 is passed as -25536, which has the same 16 bits.
        ctrl->Connect(address, static_cast<short>(port), loginId, loginPw);
    }
}

void CGatewayTiles::ConnectGateWindow(int tab, int place) {
    if (CKVXGateWnd* wnd = GateWnd(tab, place)) {
        wnd->CHConnect(place);
    }
}

// Searches the windows of all tabs, not just the visible one.
void CGatewayTiles::DeselectGateWindow() {
    for (CKVXGateWnd* wnd : m_pGateWnd) {
        if (wnd != nullptr && wnd->FrameState() == CKVXGateWnd::kFrameSelected) {
            wnd->DeselectChannel();
        }
    }
}

void CGatewayTiles::CloseGateWindow(int tab, int place) {
    if (CKVXGateWnd* wnd = GateWnd(tab, place)) {
        wnd->hide();
        wnd->ReleasePicture();
    }
    if (CZelkMonitorCtrl* ctrl = MonitorCtrl(tab, place)) {
        ctrl->Disconnect();
    }
}

void CGatewayTiles::OnMonitorState(int id, long state, long /*second*/) {
    int tab = 0;
    int channel = 0;
    // Other states are ignored. An id is split back by the stride: 2544 has offset 43, so tab 43 /
    // 20 = 2 and channel 43 % 20 = 3.
    if (state != CZelkMonitor::kStateLoggedIn || !gateid::FromControlId(id, &tab, &channel)) {
        return;
    }
    // Without a server name the channel is not started either, because the session behind the tab
    // is gone. A missing setTabText only skips the caption.
    QString name;
    if (!m_host.serverName || !m_host.serverName(tab, &name)) {
        return;
    }
    if (m_host.setTabText) {
        m_host.setTabText(tab, name);
    }
    if (CZelkMonitorCtrl* ctrl = MonitorCtrl(tab, channel)) {
        // The control counts channels from 1, so channel 0 is started as 1 and channel 15 as 16.
        ctrl->StartChannel(static_cast<short>(channel + 1), kStartKind, kStartRate);
    }
}

void CGatewayTiles::OnMonitorFrame(int id, IFrameInfo* info, const std::uint8_t* data) {
    int tab = 0;
    int channel = 0;
    if (info == nullptr || !gateid::FromControlId(id, &tab, &channel)) {
        return;
    }
    std::int32_t length = 0;
    std::int32_t value = 0;
    std::int32_t draw = 0;
    // The first place that cannot be read drops the frame, so nothing is drawn from half-read
    // information.
    for (const int place : kLeadingPlaces) {
        std::int32_t v = 0;
        if (!info->ReadPlace(place, &v)) {
            return;
        }
        if (place == IFrameInfo::kPlaceLength) {
            length = v;
        } else if (place == IFrameInfo::kPlaceValue) {
            value = v;
        } else if (place == IFrameInfo::kPlaceDrawFlag) {
            draw = v;
        }
    }
    if (draw == 0) {
        for (const int place : kNoDrawPlaces) {
            std::int32_t ignored = 0;
            info->ReadPlace(place, &ignored);
        }
        return;
    }
    CKVXGateWnd* wnd = GateWnd(tab, channel);
    // The length is checked as a signed number before the cast; a negative one would turn into a
    // huge unsigned size.
    if (wnd != nullptr && data != nullptr && length > 0) {
        wnd->DrawRawImage(static_cast<std::uint32_t>(length), static_cast<short>(value), data);
    }
}
