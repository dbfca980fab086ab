// What the main window's playback control reads from the open search window
// (dialog 139) when Play is pressed or a search notice arrives, without
// depending on its widgets.
#pragma once

#include <QString>

#include <cstdint>

class CRecordSearchModel;

class ISearchWindow {
public:
    enum Page { kServerPage = 0, kFilePage = 1 };

    virtual ~ISearchWindow() = default;

    // The server tab reserved for the playback (0-4).
    virtual int SessionIndex() const = 0;
    // 0 Server (the record search calendar), 1 File (the file search).
    virtual int PageChoice() const = 0;
    // The record search calendar: the chosen server, kind, day, slot,
    // channels and start time; SetRecordRange goes here too.
    virtual CRecordSearchModel& Calendar() = 0;
    // The file page: bit n set while slot n (place n + 1) holds a ticked
    // file, and that slot's path (empty when unused).
    virtual std::uint16_t FileSlotMask() const = 0;
    virtual QString FileSlotPath(int slot) const = 0;
    // Hides the window (Play has handed the choice over).
    virtual void HideWindow() = 0;

protected:
    ISearchWindow() = default;
    ISearchWindow(const ISearchWindow&) = default;
    ISearchWindow& operator=(const ISearchWindow&) = default;
};
