// What the viewer's connection code shares: the connect modes a server
// object is put in, the device models that connect differently, the socket
// events Servoc reports, and the texts and notice times of the connections.
#pragma once

#include "outside/Servoc/CInfoServer.h"
#include "platform/notice.h"

namespace kxconn {

constexpr int kNoticeMs = 3000;
constexpr int kLongNoticeMs = 5000;

// Texts of the viewer's string table.
constexpr int kTextConnectTitle = 164;
constexpr int kTextReconnectTitle = 170;
constexpr int kTextReconnect1 = 171;
constexpr int kTextReconnect2 = 172;
constexpr int kTextAlreadyShown = 173;
constexpr int kTextConnecting = 174;
constexpr int kTextNoTab1 = 175;
constexpr int kTextNoTab2 = 176;
constexpr int kTextCannotConnect = 177;
constexpr int kTextLiveClosedTitle = 178;
constexpr int kTextLiveClosed = 179;
constexpr int kTextSearchClosedTitle = 180;
constexpr int kTextSearchClosed = 181;

constexpr BYTE kModeNone = 0;
constexpr BYTE kModeLive = 1;
constexpr BYTE kModeSearch = 2;
constexpr BYTE kModeInfo = 5;
constexpr BYTE kModeGate = 11;

constexpr int kFdRead = 1;
constexpr int kFdConnect = 16;

inline bool IsGatewayModel(WORD model) {
    return model >= 0x9000 && model < 0xFF00;
}
inline bool IsVirtualModel(WORD model) {
    return model >= 0xFF00;
}
inline bool IsCameraModel(WORD model) {
    return model > 0x4000 && model < 0x8000;
}

// The tab slot a close notice names.
inline int SlotOf(platform::LPARAM lParam) {
    return static_cast<int>(lParam);
}

// The object no longer belongs to a tab or a connection.
inline void ResetObject(CInfoServer& server) {
    server.m_byConnectMode = kModeNone;
    server.m_nSession = -1;
}

}  // namespace kxconn
