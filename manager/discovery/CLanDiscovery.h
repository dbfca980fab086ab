// The manager's side of LAN discovery: the search's first steps, every
// reply of the discovery socket, the gateway results and failures of the
// discovery control and the monitor control's login state. Found devices
// become rows, records, channel rows and tree items the way the device
// list makes them; the main window supplies what belongs to it (tree,
// pages, messages, setup mode) as hooks.
//
// Trust: a record counts only when it names the address it came from and a
// device (a MAC); an answer to the settings datagram counts only while one
// waits and only from that device. Values from the network reach the
// database only as bound parameters, and gateway texts are cleaned first.
#pragma once

#include "manager/discovery/CBroadcastSocket.h"
#include "manager/discovery/DiscoveryCodec.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class CDeviceStore;
class CGroupInfo;
class CInfoServer;
class CManagerLists;

class CLanDiscovery {
public:
    struct Hooks {
        std::function<void(CInfoServer*)> startInfo;        // an information connection
        std::function<void(CInfoServer*)> addTreeItem;      // under its group, the group expanded
        std::function<void(CInfoServer*)> serverChanged;    // its tree item follows the record
        std::function<void(CGroupInfo*)> groupChanged;      // the group page follows, when shown
        std::function<void(CInfoServer*)> monitorLoggedIn;  // setup button, information page
        std::function<void(const QString&)> message;
        std::function<void(int kind, int action, int index)> notify;  // the change notice
        std::function<void()> settingsTaken;  // the device took the settings datagram
        std::function<QString(int)> uiText;
        std::function<QString()> loginId;
        std::function<QString(std::uint16_t)> loginPw;
        std::function<std::int64_t()> now;
        // Where datagrams go instead of the socket (tests).
        std::function<int(const char* data, int length)> send;
    };

    // One result of the discovery control (a gateway device).
    struct GatewayResult {
        QString product;
        QString mac;
        QString address;
        QString info1;
        QString info2;
        int port = 0;
    };

    CLanDiscovery(CDeviceStore& store, Hooks hooks);

    // The socket for the life of the window; false (with the reason in
    // Socket().Error()) when it cannot be used.
    bool Open(QObject* notify);
    CBroadcastSocket& Socket() { return m_socket; }

    // The search's own steps: an information connection for every server
    // whose right is unknown, then the request. False when the request
    // could not be sent.
    bool StartSearch();

    // Notice 0xA041.
    void OnDiscoverySocket(std::uintptr_t wParam, std::intptr_t lParam);
    // One received datagram (the socket's, or a test's).
    void HandleDatagram(const CBroadcastSocket::Datagram& datagram);
    DiscoveryCodec::Drop LastDrop() const { return m_lastDrop; }

    void AddFoundDevice(const DiscoveryCodec::DeviceFields& device);
    void AddFoundWebDevice(const QByteArray& record);
    void OnDiscoveryResult(const GatewayResult& result);
    void OnDiscoveryFailed(int code);
    void OnMonitorState(long state, CInfoServer* server);

    // Broadcasts a discovered camera's settings block (224 bytes, code 2)
    // and waits for its answer from `server`. The copy that was sent loses
    // its administrator fields at once.
    bool SendSettings(const QByteArray& block, const CInfoServer* server);
    bool SettingsWaiting() const { return m_pending.has_value(); }

    // Texts from a gateway: no control characters, at most `limit` characters.
    static QString CleanGatewayText(const QString& text, int limit);

private:
    CInfoServer* AddNewServer(const QString& name, const DiscoveryCodec::DeviceFields& fields,
                              std::uint8_t ipType, std::uint8_t swr, const QString& model,
                              const QString& memo, const QByteArray* webInfo);
    void WriteRight0(CInfoServer* server);
    std::int64_t Now() const;
    int Send(const char* data, int length);
    void Message(const QString& text) const;

    CDeviceStore& m_store;
    CManagerLists& m_lists;
    Hooks m_hooks;
    CBroadcastSocket m_socket;
    DiscoveryCodec::Drop m_lastDrop = DiscoveryCodec::Drop::kNone;
    // The addresses an answer to the waiting settings datagram may come
    // from: the device's listed one and the one the block gives it.
    struct Pending {
        std::uint32_t listed = 0;
        std::uint32_t block = 0;
    };
    std::optional<Pending> m_pending;
};
