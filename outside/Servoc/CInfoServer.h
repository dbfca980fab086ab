// One device connection that is at once the programs' in-memory server
// record. The programs fill the record members before connecting, Servoc
// fills the device's details at login, and every event of the connection
// reaches the notify window as a notice (ServocNotices.h).
//
// An object lives on the thread that connected it: the connection and close
// calls belong to that thread. The request calls (SendLiveCheck and the
// viewer, manager and backup requests) may come from any thread; they are
// carried over to the connection's thread.
//
// Times (CTime in the original interface) are seconds since 1970, read and
// written as the PC's local time.
#pragma once

#include "outside/Servoc/ServocExport.h"
#include "outside/Servoc/ServocRecords.h"
#include "outside/Servoc/ServocTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>

class QObject;
struct sockaddr_in;
namespace servoc {
struct LoginOk;
}

class SERVOC_API CInfoServer {
public:
    CInfoServer();
    virtual ~CInfoServer();
    CInfoServer(const CInfoServer&) = delete;
    CInfoServer& operator=(const CInfoServer&) = delete;

    // --- connection ---
    // Connects to GetServerIP():m_nPort in mode m_byConnectMode (1-5). False
    // (nothing started) for another mode, an address that is not dotted
    // IPv4, a port outside 1-65535, no notify window, or a connection of
    // this object still open. nType is always 1.
    bool ServerConnect(QObject* notify, int nType, int nSlot);
    void SendLogin();             // on FD_CONNECT of WM_SERVER_SOCKET
    void ReceivePacketControl();  // on FD_READ of WM_SERVER_SOCKET
    void SendLiveCheck();         // every 3-3.5 s while up
    void ServerCHClose();         // the channel side first, then WM_SERVER_CLOSED
    void ServerClose();           // at once, WM_SERVER_CLOSED
    bool Reconnect();             // after WM_SERVER_RECONNECT

    // --- the record ---
    void SetMaxChannel();
    WORD String2Model() const;
    // The model's name as the device lists show it; empty for an unknown model.
    static QString Model2Name(WORD wModel);
    QString GetServerIP() const;

    // --- viewer ---
    void SetAudioCmd(WORD wCommand);
    void SendAudioIn(bool bSend, int nLength, const BYTE* pData, bool bRaw);
    void SetRelayCmd(WORD wRelay);
    void MovePTZCmd(const BYTE* pCommand);
    void SendCamCtrl(bool bOn, WORD wChannel, BYTE by1, BYTE by2, BYTE by3, BYTE by4);
    void SendOSDCtrl(BYTE byChannel, BYTE by1, BYTE by2);
    void SendVideoCtrl(WORD wChannel, BYTE byCodec, BYTE byResolution, BYTE byFrameRate,
                       BYTE byBitrate);
    void SetSearchTime(std::int64_t tTime);
    void SetSearchPause(WORD wPause);
    void SetSearchDirectSpeed(WORD wSpeed);
    void SetSearchStop();

    // --- manager ---
    void SetupLoad(WORD wPage);
    void SetupSave(int nPage, int nLength, const BYTE* pData);
    void SetupEnd();
    void SetWebInfoData(WEBINFO_DATA webInfo);

    // --- backup ---
    void SetBackupTime(std::int64_t tBegin, std::int64_t tEnd);
    void SetBackupPause(WORD wPause);
    void SetBackupStop();

    // Shortens the login wait, the close wait and the retry delay (10 s, 2 s
    // and 5 s) for tests and tools; takes effect at the next connection.
    void SetLinkTimings(int nLoginTimeoutMs, int nCloseWaitMs, int nRetryDelayMs);

    // --- public members (P written by the programs, S filled by Servoc) ---
    SOCKET m_hSocket = 0;                    // S: control socket, wParam of WM_SERVER_SOCKET
    BYTE m_byLogin = 0;                      // S: 1 while logged in
    BYTE m_byWebFlag = 0;                    // S
    BYTE m_bInfoRead = 0;                    // P: manager, filled by a discovery reply
    int m_nIndex = -1;                       // P: ServerList Index
    int m_nSession = -1;                     // P, S: slot of ServerConnect; -1 idle
    void* m_pGroup = nullptr;                // P: the program's group record
    int m_nGroupIndex = 0;                   // P
    QString m_strName;                       // P
    QString m_strMAC;                        // P, S at login
    QString m_strMemo;                       // P
    QString m_strLoginID;                    // P
    QString m_strLoginPW;                    // P: never sent; the login proves it
    QString m_strModel;                      // P, S at login: four hex digits
    QString m_strIP;                         // P
    QString m_strSWRIP;                      // S: relay address
    int m_nPort = 0;                         // P: base port
    BYTE m_byConnNo = 0;                     // S: connection number for the video connections
    BYTE m_byConnectMode = 0;                // P: CONNECT_ mode
    BYTE m_byQuad = 0;                       // S
    BYTE m_byNameKind = 0;                   // S
    BYTE m_byType = 0;                       // P: 1 virtual server
    BYTE m_byIPType = 0;                     // P, S at login
    BYTE m_byRight = 0;                      // P, S at login: 1 admin, 2 guest
    BYTE m_bySWRUse = 0;                     // P
    WORD m_wWebPort = 0;                     // S
    char m_szChName[16][12] = {};            // S: CP949, at most 11 bytes
    char16_t m_wszChName[16][9] = {};        // S: UTF-16, at most 8 units
    char m_szChNameEx[16][18] = {};          // S: CP949, at most 17 bytes
    void* m_pChannel[16] = {};               // P: the program's channel records
    HTREEITEM m_hTreeItem = nullptr;         // P
    HTREEITEM m_hVirtualTreeItem = nullptr;  // P
    HTREEITEM m_hSearchTreeItem = nullptr;   // P
    std::int64_t m_tLastDateTime = 0;        // P
    int m_nMaxChannel = 0;                   // S: SetMaxChannel
    int m_nDeviceChannels = 0;  // S: channels the unit has, as its login says; 0 not told
    BYTE m_byCaps = 0;          // S, P
    BYTE m_byWebState = 0;      // P
    WEBINFO_DATA m_WebInfo;     // S: SetWebInfoData
    BYTE m_byReserved = 0;      // S: handed on by the viewer, not used

private:
    class Connection;
    Connection* EnsureConnection();
    bool ResolvePeer(sockaddr_in* peer) const;
    void TakeLogin(const servoc::LoginOk& ok);

    // Made by the first ServerConnect on the connecting thread and kept for
    // the object's life, so calls from other threads never see it change.
    std::atomic<Connection*> m_connection{nullptr};
};
