// The manager's device list in memory: the groups and the servers of the
// shared database, each list in Index order and then in the order of later
// additions. The lists own their records; a record taken out of a list stays
// allocated until the lists go, since other records (a virtual server's
// channels, a running information connection) may still point to it.
#pragma once

#include <memory>
#include <vector>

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
    // group with its GroupIndex.
    bool LoadGroups(CDaoDatabase* pDatabase);
    bool LoadServers(CDaoDatabase* pDatabase);

    const std::vector<CGroupInfo*>& GroupList() const { return m_groupList; }
    const std::vector<CInfoServer*>& ServerList() const { return m_serverList; }

    // Appends a record made elsewhere (a new row); the lists take it over.
    CGroupInfo* AddGroup(std::unique_ptr<CGroupInfo> group);
    CInfoServer* AddServer(std::unique_ptr<CInfoServer> server);

private:
    CGroupInfo* FindLastGroup(int nIndex) const;

    std::vector<CGroupInfo*> m_groupList;
    std::vector<CInfoServer*> m_serverList;
    std::vector<std::unique_ptr<CGroupInfo>> m_groups;
    std::vector<std::unique_ptr<CInfoServer>> m_servers;
};
