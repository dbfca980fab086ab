// What the search window (dialog 139) and its pages ask of the main window:
// the playback control's three operations, the tab the window reserves, and
// the lists, database, Servoc calls and texts the pages read. The viewer's
// main window implements it; tools/searchhost fakes the playback side.
#pragma once

#include <QString>

class CDaoDatabase;
class CDeviceLists;
class IServerCalls;

class ISearchHost {
public:
    virtual ~ISearchHost() = default;

    // --- the playback control ---
    // Opens the DVR search connection of `session` for the calendar's
    // selected server; false when the connection cannot start.
    virtual bool OpenSearchServer(int session) = 0;
    // Play: plays the open search window's choice in its session and hides
    // the window.
    virtual void StartPlayback() = 0;
    // The search window closes: its session is emptied (a DVR search has
    // been stopped by the calendar already).
    virtual void CloseSearch() = 0;

    // --- the tab the search window holds ---
    // The first tab with no server, in state 0 and not reserved; -1 when none.
    virtual int FindFreeSession() const = 0;
    // Marks `session` as held by the search window, so that a live connect
    // cannot take it; -1 releases the mark.
    virtual void ReserveSession(int session) = 0;
    virtual int ReservedSession() const = 0;
    virtual void SelectTab(int tab) = 0;
    virtual void ShowNotice(const QString& title, const QString& line1, const QString& line2,
                            const QString& line3, int ms) = 0;

    // --- what the pages read (each may be null) ---
    // The calls must outlive the search window: deleting it runs a
    // ServerClose that still waits for its pause.
    virtual CDeviceLists* Lists() = 0;
    virtual CDaoDatabase* Database() = 0;
    virtual IServerCalls* ServerCalls() = 0;
    // UI text n of the viewer's table; empty when there is none.
    virtual QString UiText(int n) const = 0;

protected:
    ISearchHost() = default;
    ISearchHost(const ISearchHost&) = default;
    ISearchHost& operator=(const ISearchHost&) = default;
};
