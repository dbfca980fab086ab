// The checks the server dialogs make before a server is saved, apart from
// the widgets so that every rule can be tried from a table. Each check gives
// the number of the UI text that names the fault, or 0 when it passes.
#pragma once

#include <QString>

class CInfoServer;

// The byte limits of the entry fields, counted in CP949 as the devices and
// the change notice hold the texts.
namespace entrylimits {
inline constexpr int kLoginId = 8;
inline constexpr int kLoginPw = 8;
inline constexpr int kMac = 18;
inline constexpr int kServerName = 14;
inline constexpr int kMemo = 200;
inline constexpr int kGroupName = 20;
}  // namespace entrylimits

// "00:00:00:00:00:00": a MAC the device has not reported yet.
inline constexpr char kUnknownMac[] = "00:00:00:00:00:00";

// What the server dialog collected, before it goes into the server record.
struct ServerEntry {
    bool hasGroup = false;
    QString name;
    int ipType = 0;  // 0 fixed, 1 dynamic
    QString ip;
    QString mac;
    int port = 4000;
    QString loginId;
    QString loginPw;
    int swrUse = 0;
    QString memo;
};

// A MAC that names a device: not empty, not all zeros, 17 characters.
bool IsUsableMac(const QString& mac);
// Any of \ / : * ? < > | or the double quote.
bool HasForbiddenNameChar(const QString& name);
// Exactly 17 characters of 0-9, A-F and ':'.
bool IsMacText(const QString& mac);

// The server dialog's checks in their order. Normalises the entry on the
// way as the dialog does: an empty MAC becomes kUnknownMac, any other is
// upper-cased, and a fixed address turns the relay off.
int CheckServerEntry(ServerEntry& entry);

// The virtual-server dialog's checks: group, name, and at least one channel.
int CheckVirtualEntry(bool hasGroup, const QString& name, bool anyChannel);

// True when a value that decides how the device is reached differs from the
// record: address type, address, MAC, port, account, password, relay use.
bool ConnectionChanged(const CInfoServer& server, const ServerEntry& entry);

// The text in at most `maxBytes` CP949 bytes, never cutting a character.
QString LimitCp949(const QString& text, int maxBytes);
