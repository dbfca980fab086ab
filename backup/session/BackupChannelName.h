// The name a backup window gets for a channel, from the names the device
// told at login: bounded to 16 CP949 bytes without cutting a character, and
// cleaned, since it may end up in a file's header and near file names.
#pragma once

#include <QString>

class CInfoServer;

// index: channel index 0-15. model: the server's model code.
QString BackupChannelName(const CInfoServer& server, int index, unsigned model);
