// The sixteen channel names a device reports at login, taken from the field
// its model fills: a DVR of the first kind with name kind 0 from its
// CP949 names, other DVRs from the wide names (at most 16 CP949 bytes each),
// every other model from the long CP949 names. A nine-channel DVR has no
// names for channels 10 to 16.
#pragma once

#include <QStringList>

class CInfoServer;

QStringList LoginChannelNames(const CInfoServer& server);
