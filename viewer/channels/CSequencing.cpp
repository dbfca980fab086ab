#include "viewer/channels/CSequencing.h"

namespace {

constexpr int kLive = 1;
constexpr int kGateway = 11;

}  // namespace

CSequencing::CSequencing(Hooks hooks, std::unique_ptr<platform::TickTimer> timer)
    : m_hooks(std::move(hooks)), m_pTimer(std::move(timer)) {}

CSequencing::~CSequencing() {
    if (m_pTimer) {
        m_pTimer->Stop();
    }
}

std::optional<int> CSequencing::ParseWait(const QString& text) {
    bool ok = false;
    const int wait = text.trimmed().toInt(&ok);
    if (!ok || wait < kMinWait || wait > kMaxWait) {
        return std::nullopt;
    }
    return wait;
}

int CSequencing::NextTab() const {
    const int current = m_hooks.currentTab();
    for (int k = 1; k < kTabs; ++k) {
        const int t = (current + k) % kTabs;
        const int state = m_hooks.tabState(t);
        if ((state == kLive || state == kGateway) && m_bTab[static_cast<std::size_t>(t)]) {
            return t;
        }
    }
    return -1;
}

void CSequencing::MoveTo(int tab) {
    m_hooks.selectTab(tab);
    // Each round shows every page: a tab the sequence comes to starts at its
    // first page, wherever it was left.
    if (m_hooks.currentTab() == tab && m_hooks.page() != 0) {
        m_hooks.layout(0, m_hooks.split());
    }
}

void CSequencing::StartSequence(const std::array<bool, kTabs>& tabs, int waitSeconds) {
    if (waitSeconds < kMinWait || waitSeconds > kMaxWait || !m_pTimer) {
        return;
    }
    m_bTab = tabs;
    m_nWait = waitSeconds;
    m_bRunning = true;
    m_hooks.showButton(true);
    if (!m_bTab[static_cast<std::size_t>(m_hooks.currentTab())]) {
        if (const int t = NextTab(); t >= 0) {
            MoveTo(t);
        }
    }
    m_pTimer->Start(static_cast<unsigned>(m_nWait) * 1000u, [this] { SequenceStep(); });
}

void CSequencing::SequenceStep() {
    if (!m_bRunning || (m_hooks.closing && m_hooks.closing())) {
        return;
    }
    const int split = m_hooks.split();
    const int page = m_hooks.page();
    const int channels = m_hooks.channelCount();
    if (channels >= 0 && page + split * split < channels) {
        m_hooks.layout(page + split * split, split);
        return;
    }
    if (const int t = NextTab(); t >= 0) {
        MoveTo(t);
        return;
    }
    m_hooks.layout(0, split);
}

void CSequencing::Stop() {
    if (!m_bRunning) {
        return;
    }
    if (m_pTimer) {
        m_pTimer->Stop();
    }
    m_bRunning = false;
    m_hooks.showButton(false);
}
