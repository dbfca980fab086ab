// The notices Servoc posts to the window given to ServerConnect, and how
// their lParam is packed. wParam is the CInfoServer (WM_SERVER_SOCKET: the
// control socket; WM_BACKUP_PROGRESS: the server's list index).
//
// A notice whose lParam points to a record (WM_SERVER_REC_RANGE,
// WM_SERVER_SETUP_DATA) carries that record as its heap block: the pointer is
// valid while the notice is handled, and the receiver never frees it.
#pragma once

#include "platform/notice.h"

#include <cstdint>

constexpr unsigned WM_SERVER_DISCONNECTED = platform::WM_USER + 998;   // lParam slot
constexpr unsigned WM_SERVER_CLOSED = platform::WM_USER + 999;         // lParam slot
constexpr unsigned WM_SERVER_ADDRESS = platform::WM_USER + 1288;       // new m_strSWRIP
constexpr unsigned WM_SERVER_SOCKET = platform::WM_USER + 1300;        // event | error << 16
constexpr unsigned WM_SERVER_LOGIN_FAIL = platform::WM_USER + 1372;    // code 1, 2, 4, 8, 16
constexpr unsigned WM_SERVER_LOGIN_OK = platform::WM_USER + 1374;      // lParam slot
constexpr unsigned WM_SERVER_RECONNECT = platform::WM_USER + 1376;     // lParam slot
constexpr unsigned WM_SERVER_EVENT = platform::WM_USER + 1379;         // ServerEventParam
constexpr unsigned WM_SERVER_BACKUP_REPLY = platform::WM_USER + 1382;  // 1: refused
constexpr unsigned WM_SERVER_BACKUP_END = platform::WM_USER + 1386;    // end code
constexpr unsigned WM_SERVER_REC_RANGE = platform::WM_USER + 1387;     // RECRANGE_DATA*
constexpr unsigned WM_SERVER_SEARCH_READY = platform::WM_USER + 1392;
constexpr unsigned WM_SERVER_SEARCH_STATE = platform::WM_USER + 1394;  // lParam slot
constexpr unsigned WM_SERVER_SEARCH_END = platform::WM_USER + 1396;    // end code
constexpr unsigned WM_SERVER_SETUP_DATA = platform::WM_USER + 1404;    // SETUP_DATA*
constexpr unsigned WM_SERVER_SETUP_SAVED = platform::WM_USER + 1406;
constexpr unsigned WM_SERVER_SETUP_CLOSED = platform::WM_USER + 1408;

// Posted by Servoc's backup connection: wParam the server's list index
// (m_nIndex), lParam the copy position in seconds on the chosen range's axis.
constexpr unsigned WM_BACKUP_PROGRESS = platform::WM_USER + 1399;

// Login failure codes (low word of WM_SERVER_LOGIN_FAIL's lParam).
constexpr int SERVER_FAIL_ACCOUNT = 1;  // unknown account or wrong password
constexpr int SERVER_FAIL_USERS = 2;    // user limit reached
constexpr int SERVER_FAIL_BUSY = 4;     // device busy
constexpr int SERVER_FAIL_VERSION = 8;  // no common protocol version
constexpr int SERVER_FAIL_SILENT = 16;  // device silent or lost before the login answer

// End codes of WM_SERVER_SEARCH_END and WM_SERVER_BACKUP_END.
constexpr int SERVER_END_REQUEST = 1;
constexpr int SERVER_END_DATA = 2;
constexpr int SERVER_END_STOPPED = 3;
constexpr int SERVER_END_NO_DATA = 4;
constexpr int SERVER_END_OTHER_USER = 5;
constexpr int SERVER_END_ERROR = 6;

// WM_SERVER_EVENT: channel (from 0) in bits 16-31, state (1 on) in bits 8-15.
constexpr platform::LPARAM ServerEventParam(unsigned channel, unsigned state) {
    return static_cast<platform::LPARAM>(((channel & 0xFFFFu) << 16) | ((state & 0xFFu) << 8));
}
constexpr unsigned ServerEventChannel(platform::LPARAM lParam) {
    return (static_cast<std::uint32_t>(lParam) >> 16) & 0xFFFFu;
}
constexpr unsigned ServerEventState(platform::LPARAM lParam) {
    return (static_cast<std::uint32_t>(lParam) >> 8) & 0xFFu;
}
