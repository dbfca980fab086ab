// One channel of a server in the device list: its position and name, and for
// a channel of a virtual server the real channel it shows.
//
// The server pointers refer to objects of the program's server list; the
// lists keep removed servers allocated, so a pointer held here never dangles
// while the program runs.
#pragma once

#include <QString>

class CInfoServer;

class CChannelInfo {
public:
    CChannelInfo() = default;
    virtual ~CChannelInfo();
    CChannelInfo(const CChannelInfo&) = delete;
    CChannelInfo& operator=(const CChannelInfo&) = delete;

    // Channel positions are 0 to 15; rows outside that range are not taken.
    static constexpr int kMaxPositions = 16;

    CInfoServer* m_pServer = nullptr;  // the owning server
    int m_nServerIndex = -1;           // its ServerList.Index
    int m_nCHIndex = 0;                // position, 0 to 15
    bool m_bUse = false;               // UseChannel equal to 1

    // Virtual servers only: the real channel behind this one. The index is
    // -1 until set and 0 when the channel is not mapped.
    CInfoServer* m_pRealServer = nullptr;
    int m_nRealServer = -1;
    int m_nRealCHIndex = 0;

    QString m_strName;
};
