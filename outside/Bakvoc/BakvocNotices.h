// What a backup window tells the program, and what its copier tells the
// window. WM_BACKUP_FILE_DONE and WM_BACKUP_WRITE_ERROR reach the window's
// parent with wParam the window and lParam the channel (1-16); the window's
// public members describe that file, or hold the error text, while the
// notice is handled.
#pragma once

#include "platform/notice.h"

#include <QString>

#include <cstdint>

constexpr unsigned WM_BACKUP_FILE_DONE = platform::WM_USER + 1999;
// A file could not be written (a full disk): the copy of that channel has
// stopped, its unfinished file is gone.
constexpr unsigned WM_BACKUP_WRITE_ERROR = platform::WM_USER + 2001;

// Between a copier and its window (carried with a block).
constexpr unsigned WM_BACKVOC_FILE_CLOSED = platform::WM_USER + 2002;
constexpr unsigned WM_BACKVOC_WRITE_FAILED = platform::WM_USER + 2003;

namespace bakvoc {

// One finished copy file, under its final name.
struct BackupFileInfo {
    int serverIndex = 0;
    int channel = 0;
    QString startDate;   // "%Y%m%d" of the file's ten-minute slot
    QString startTime;   // "HHM0"
    QString recordData;  // "00"
    QString isEvent;     // "00000"
    QString recordPath;  // full path
    std::uint32_t frames = 0;
    std::int64_t lastSecond = 0;  // time stamp of the file's last frame
};

}  // namespace bakvoc
