// The main window's layout: its controls (tool buttons with their bitmaps
// and tooltips, tab buttons, status labels, clock, sliders, frame pictures,
// server tree), their places for the screen size, the current tab's grid of
// live windows, gateway windows and logo panes, tab switching, pages and
// splits, full screen and the double size of one cell.
#pragma once

#include "viewer/main/CScreenPane.h"
#include "viewer/main/CStatusLabels.h"
#include "viewer/main/LayoutGeometry.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <map>

class CBitmapSlider;
class CKVXGateWnd;
class CKVXLiveWnd;
class CLabel;
class CServerSession;
class CServerTree;
class CSkinButton;
class CTextClockST;
class CViewerConnections;
class CxSkinButton;
class IGatewayTiles;
class QLabel;
class QWidget;

class CMainLayout : public QObject {
    Q_OBJECT
public:
    static constexpr int kTabs = 5;
    // The five action buttons of a selected channel.
    static constexpr int kFirstActionButton = 1201;
    static constexpr int kActionButtons = 5;

    CMainLayout(QWidget* dlg, const QString& programFolder);
    ~CMainLayout() override;

    // Initialisation, in the main window's order.
    void CreateControls();
    void SetSkins();
    void SetTooltips();
    void SizeLayout(int W, int H);
    void CreatePanes(const QString& logoPath);

    void SetConnections(CViewerConnections* connections) { m_pConnections = connections; }
    void SetGatewayTiles(IGatewayTiles* tiles) { m_pGateways = tiles; }
    void SetClosing(bool closing) { m_bClosing = closing; }
    // Told when a live tab's page is laid out outside full screen, so the
    // control bar shows that page's channels.
    void SetLivePageHook(std::function<void()> hook) { m_livePageHook = std::move(hook); }

    // Arranges the current tab.
    void Layout(int page, int split);
    void ApplyLayout();
    void ZoomPlace(int place, int mode);
    void ShowControls(bool show);
    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const { return m_bFullScreen; }

    // Buttons 1017/1018 and 1095-1098.
    void OnPageButton(bool next);
    void OnSplitButton(int split);

    // Status labels.
    void SetStatus(const QString& name, const QString& time, const QString& text1,
                   const QString& text2);
    void UpdateStatus(int flag, const QString& time, const QString& now, const QString& text1,
                      const QString& text2);
    void SetStatusTimes(const QString& time, const QString& now, const QString& text1,
                        const QString& text2);

    // The labels' own captions, with a server's name in 1138 when given.
    void ResetStatus(const QString& name);

    // The tab buttons' text and look.
    void SetTabText(int tab, const QString& text);
    // A tab button's look: the current tab's pressed skin, or its normal one.
    void SetTabLook(int tab, bool current);
    void RepaintCurrentTab();
    // Timer 1235: the current tab button repaints 10 ms from now.
    void StartTabRepaint() { m_tabRepaint.start(); }
    // A split button's look: the chosen split shows its selected bitmap at
    // rest too.
    void SetSplitButtonLook(int split, bool selected);
    void EnableSplitButtons(bool twoByTwo, bool threeByThree, bool fourByFour);
    void ShowActionButtons(bool show);
    void ShowLogoPanes(int count);
    void ShowPageLogos();
    // Hides the current tab's windows (lock, tab switch).
    void HideCurrentWindows();

    CSkinButton* Button(int id) const;
    CxSkinButton* TabButton(int tab) const { return m_pTab[static_cast<std::size_t>(tab)]; }
    CServerTree* Tree() const { return m_pTree; }
    CBitmapSlider* Slider(int id) const;
    CTextClockST* Clock() const { return m_pClock; }
    QWidget* Panel(int panel) const;
    CScreenPane& Pane(int place) { return m_pane[static_cast<std::size_t>(place)]; }
    const CStatusLabels& Status() const { return m_status; }
    int ScreenWidth() const { return m_nW; }
    int ScreenHeight() const { return m_nH; }
    int CurrentTab() const;
    // What the page and tab rules see of a tab.
    kxlayout::PageTab PageTabOf(const CServerSession* s) const;
    // The selected live tile's place on the current tab; -1 when none. The
    // selection itself is kept by the connections (CViewerConnections).
    int SelectedPlace() const;
    // Selects the live tile of a place of the current tab; -1 clears a
    // selected live tile.
    void SetSelectedPlace(int place);
    // The selected live tile or gateway tile of the current tab; null when
    // that kind of tile is not selected.
    CKVXLiveWnd* SelectedLiveWnd() const;
    CKVXGateWnd* SelectedGateWnd() const;

private:
    CServerSession* Current() const;
    bool IsGatewayTab(const CServerSession& s) const;
    void PlaceWindow(CServerSession& s, int place, const kxlayout::Rect& cell, int split);
    void CopyStatus();
    QWidget* Make(QWidget* w, int id);

    QWidget* m_pDlg;
    QString m_strProgramFolder;
    CViewerConnections* m_pConnections = nullptr;
    IGatewayTiles* m_pGateways = nullptr;
    std::map<int, CSkinButton*> m_buttons;
    std::array<CxSkinButton*, kTabs> m_pTab{};
    std::array<CLabel*, 5> m_pLabel{};
    std::map<int, CBitmapSlider*> m_sliders;
    std::map<int, QLabel*> m_frames;
    std::map<int, QWidget*> m_panels;
    CTextClockST* m_pClock = nullptr;
    CServerTree* m_pTree = nullptr;
    std::array<CScreenPane, kxlayout::kPanes> m_pane;
    CStatusLabels m_status;
    std::function<void()> m_livePageHook;
    QTimer m_tabRepaint;  // timer 1235
    int m_nW = 1024;
    int m_nH = 768;
    int m_nOldTab = 0;
    bool m_bFullScreen = false;
    bool m_bClosing = false;
};
