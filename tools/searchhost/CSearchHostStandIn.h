// A main window for the search window outside the viewer: it opens the
// database, loads the device lists and the viewer's texts, holds the search
// window, and writes a line for every call of the playback side, which it
// only fakes (no device is connected, nothing plays). searchhost and the
// screenshot tool use it.
#pragma once

#include "viewer/search/ISearchHost.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class CDaoDatabase;
class CDeviceLists;
class CSearchDlg;
class CUiStringTable;
class QWidget;

class CSearchHostStandIn : public ISearchHost {
public:
    using Output = std::function<void(const QString& line)>;

    explicit CSearchHostStandIn(Output out);
    ~CSearchHostStandIn() override;

    // Opens an existing database; false (with a line) when it cannot.
    bool Open(const QString& dbPath);
    // The search button: opens a new search window over `parent`, its
    // calendar at `now` (the clock's when invalid).
    bool OnSearch(QWidget* parent, const QDateTime& now = {});
    CSearchDlg* Window() const { return m_pWindow.get(); }

    // --- ISearchHost ---
    bool OpenSearchServer(int session) override;
    void StartPlayback() override;
    void CloseSearch() override;
    int FindFreeSession() const override;
    void ReserveSession(int session) override { m_nReserved = session; }
    int ReservedSession() const override { return m_nReserved; }
    void SelectTab(int tab) override;
    void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                    const QString& line3, int ms) override;
    CDeviceLists* Lists() override;
    CDaoDatabase* Database() override;
    IServerCalls* ServerCalls() override;
    QString UiText(int n) const override;

private:
    class Calls;
    Output m_out;
    std::unique_ptr<CDaoDatabase> m_pDatabase;
    std::unique_ptr<CDeviceLists> m_pLists;
    std::unique_ptr<CUiStringTable> m_pTexts;
    std::unique_ptr<Calls> m_pCalls;
    std::unique_ptr<CSearchDlg> m_pWindow;
    int m_nReserved = -1;
    // Tabs taken by a playback that Play started.
    bool m_bPlaying[5] = {};
};
