// The manager's device list in memory: the groups, the servers and the
// channels of the shared database, each list in database order and then in
// the order of later additions. The lists own their records; a record taken
// out of a list stays allocated until the lists go, since other records (a
// virtual server's channels, a running information connection) may still
// point to it.
#pragma once

#include <memory>
#include <vector>

class CChannelInfo;
class CDaoDatabase;
class CGroupInfo;
class CInfoServer;

class CManagerLists {
public:
    CManagerLists();
    ~CManagerLists();
    CManagerLists(const CManagerLists&) = delete;
    CManagerLists& operator=(const CManagerLists&) = delete;

    // Each empties its list and reads its table again. On a database error
    // the table's message is shown, the rows read so far stay, and the result
    // is false. Servers are read after the groups: each points to the last
    // group with its GroupIndex, and a server whose group is gone is placed
    // in the first group (in memory only, until it is next saved). Channels
    // are read after the servers and linked to them.
    bool LoadGroups(CDaoDatabase* pDatabase);
    bool LoadServers(CDaoDatabase* pDatabase);
    bool LoadChannels(CDaoDatabase* pDatabase);

    const std::vector<CGroupInfo*>& GroupList() const { return m_groupList; }
    const std::vector<CInfoServer*>& ServerList() const { return m_serverList; }
    const std::vector<CChannelInfo*>& ChannelList() const { return m_channelList; }

    // Appends a record made elsewhere (a new row); the lists take it over.
    CGroupInfo* AddGroup(std::unique_ptr<CGroupInfo> group);
    CInfoServer* AddServer(std::unique_ptr<CInfoServer> server);
    CChannelInfo* AddChannel(std::unique_ptr<CChannelInfo> channel);

    // Take a record out of its list; it stays allocated.
    void RemoveGroup(const CGroupInfo* group);
    void RemoveServer(const CInfoServer* server);
    // Every occurrence of the record.
    void RemoveChannel(const CChannelInfo* channel);

    // The last group of the list with that index, else null.
    CGroupInfo* FindGroup(int nIndex) const;
    // The first server of the list with that index, else null.
    CInfoServer* FindServer(int nIndex) const;
    bool HasServer(const CInfoServer* server) const;
    bool HasGroup(const CGroupInfo* group) const;

private:
    std::vector<CGroupInfo*> m_groupList;
    std::vector<CInfoServer*> m_serverList;
    std::vector<CChannelInfo*> m_channelList;
    std::vector<std::unique_ptr<CGroupInfo>> m_groups;
    std::vector<std::unique_ptr<CInfoServer>> m_servers;
    std::vector<std::unique_ptr<CChannelInfo>> m_channels;
};
