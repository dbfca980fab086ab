// The main window of sessionhost: shows the current tab's live windows in
// their split, prints the timed notices, every Servoc notice the
// connections get and every event log call, and hands the live windows'
// notices to the connections.
#pragma once

#include "viewer/session/IViewerShell.h"

#include <QObject>
#include <QString>

#include <functional>
#include <set>

class CViewerConnections;
class IServerTreeCtrl;
class QWidget;

class SessionHostShell final : public QObject, public IViewerShell {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 352;
    static constexpr int kCellHeight = 240;

    // One line of output, written and flushed at once.
    static void Print(const QString& line);

    // view: the widget the live windows are children of.
    explicit SessionHostShell(QWidget* view);

    // The connections, once made; their notices are printed from then on.
    void Attach(CViewerConnections* connections);
    // The server tree whose images follow the logins.
    void SetTree(IServerTreeCtrl* tree) { m_pTree = tree; }
    // The name of a notice number, as printed.
    static QString NoticeName(unsigned message);
    // Servers (by list index) whose WM_SERVER_CLOSED has been seen.
    const std::multiset<int>& ClosedServers() const { return m_closed; }

    void SetTabText(int tab, const QString& text) override;
    void SelectTab(int tab) override;
    void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                    const QString& line3, int ms) override;
    void ApplyLayout() override;
    void SetSplit(int split, int firstPlace) override;
    void EnableSplitButtons(bool, bool) override {}
    void EnableRecordButton(bool) override {}
    void EnableLayoutButtons() override {}
    void ShowLiveTabControls(int) override {}
    void ShowChannelPanel() override {}
    void ResetChannelPanel() override {}
    void SetRecordButtonIdle() override {}
    void ClearSelectedLiveWindow() override {}
    void ClearControlBar() override {}
    void ResetControlBarIndicators() override {}
    void SetEventIndicator(int place, int state) override;
    void CloseCameraMenu() override {}
    void RunCloseCommand() override {}
    void TalkOff() override {}
    void ShowLogoPanes(int) override {}
    void ShowPageLogos() override {}
    void RepaintTree() override {}
    void UpdateServerImage(CInfoServer* server) override;
    void StartHoldTimer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrintNotice(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    QWidget* m_pView;
    CViewerConnections* m_pConn = nullptr;
    IServerTreeCtrl* m_pTree = nullptr;
    std::multiset<int> m_closed;
};
