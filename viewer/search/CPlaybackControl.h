// The main window's playback of recordings in a server tab: the search
// connection to a DVR and its Servoc notices (range, ready, state, end),
// Play of the search window for a DVR search, local recordings, backup
// files or files picked by hand, the close of a search, and the selected
// window's frame times.
//
// A notice acts only on the tab that shows its server: one that comes late
// (after the search window closed, after the tab was taken by something
// else) changes nothing. Everything runs on the GUI thread.
#pragma once

#include "outside/Servoc/ServocRecords.h"
#include "platform/notice.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class CInfoServer;
class CServerSession;
class CUiStringTable;
class CViewerConnections;
class IPlaybackShell;
class IServerCalls;
class ISearchWindow;
class ISessionWindow;

class CPlaybackControl {
public:
    static constexpr int kPlaces = 16;
    static constexpr int kEndNoticeMs = 5000;

    // Texts of the string table used here.
    enum Text {
        kTextEndTitle = 188,
        kTextFirstEnd = 195,  // end codes 2 to 6: 195 to 199
        kTextPaused = 194,
        kTextPlayback = 200,
    };

    // The search window's pages.
    enum Page { kServerPage = 0, kFilePage = 1 };
    // The calendar's record types.
    enum RecordType { kBackupFiles = 1, kLocalRecordings = 2, kDeviceSearch = 3 };

    // What the search window has chosen when Play is pressed.
    struct Choice {
        int session = -1;
        int page = kServerPage;
        // Server page: the calendar's choice.
        CInfoServer* server = nullptr;
        int recordType = 0;
        QString date;      // "YYYYMMDD"
        QString slotTime;  // "HHM0"
        QDateTime start;
        std::uint16_t channelMask = 0;  // bit n: channel n + 1
        // File page: the file search's slots.
        std::array<QString, kPlaces> slotPath;
        std::array<bool, kPlaces> slotUsed{};
        std::uint16_t slotMask = 0;
    };

    // The file of a slot some ten-minute steps after (date, slotTime) for a
    // server's channel; "" when none.
    using RecordLookup = std::function<QString(int serverIndex, int channel, const QString& date,
                                               const QString& slotTime, int steps)>;

    struct Parts {
        CViewerConnections* connections = nullptr;
        IServerCalls* calls = nullptr;
        IPlaybackShell* shell = nullptr;
        // Gets every notice of a search connection.
        QObject* notify = nullptr;
        RecordLookup lookup;
        // UI texts; null: the program's table.
        const CUiStringTable* texts = nullptr;
    };

    explicit CPlaybackControl(Parts parts);

    // --- the open search window (dialog 139) ---
    // The window the calls below read; null while none is open.
    void SetSearchWindow(ISearchWindow* window) { m_pWindow = window; }
    ISearchWindow* SearchWindow() const { return m_pWindow; }
    // The window's choice as Play hands it over.
    static Choice ChoiceOf(ISearchWindow& window);
    // The three calls of the window, on its session and its calendar's
    // server; nothing without an open window.
    bool OpenSearchServer(int session);
    void StartPlayback();
    void CloseSearch();

    // --- calls with the choice given ---
    // Opens the search connection of a DVR in a tab; false when the
    // connection could not start.
    bool OpenSearchServer(int session, CInfoServer* server);
    void StartPlayback(const Choice& choice);
    // The search window closes without Play having taken its tab.
    void CloseSearch(int session, CInfoServer* server);

    // --- notices ---
    void OnRecRange(CInfoServer* server, const RECRANGE_DATA* range);
    void OnSearchReady(CInfoServer* server);
    void OnSearchState(CInfoServer* server, platform::LPARAM session);
    void OnSearchEnd(CInfoServer* server, platform::LPARAM code);
    void OnPlayTime(platform::WPARAM window, platform::LPARAM time);
    void OnPlayFileEnd(platform::WPARAM window, platform::LPARAM serverIndex);
    // Dispatches the notices above; false for others.
    bool HandleNotice(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);

    // --- rules, apart from any window ---
    // The recorded range of the device's ten words as local times; false
    // when it is empty (all zero), a word is out of range, or the begin is
    // not before the end.
    static bool RangeOf(const RECRANGE_DATA& range, QDateTime* begin, QDateTime* end);
    // The two status texts of a frame time: "YYYY-MM-DD HH:M0:00" and
    // "<channel> CH, HH:MM:SS"; and its second in the ten-minute slot.
    static QString SlotText(const QDateTime& time);
    static QString ChannelTimeText(int channel, const QDateTime& time);
    static int SlotPosition(const QDateTime& time);

    const QString& LastTimeShown() const { return m_strLastTime; }

private:
    QString Text(int n) const;
    bool Closing() const;
    // The session of a notice's tab when it is a tab and shows server.
    CServerSession* SessionOf(const CInfoServer* server, int tab) const;
    bool FindWindow(platform::WPARAM window, int* tab, int* place) const;
    void CloseDeviceSearch(CServerSession& session);
    void ShowPlayback(CServerSession& session, const Choice& choice);

    Parts m_parts;
    ISearchWindow* m_pWindow = nullptr;
    QString m_strLastTime;
    std::int64_t m_tLastTime = -1;
    // What each window of each tab was told to play last: the record
    // lookup of its next slot starts there.
    struct Slot {
        int serverIndex = -1;
        int channel = 0;
        QString date;
        QString slotTime;
    };
    std::array<std::array<Slot, kPlaces>, 5> m_slots{};
};
