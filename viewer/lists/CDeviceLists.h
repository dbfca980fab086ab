// The viewer's in-memory device list: the groups, the servers (one
// CInfoServer each) and the channel records, read once at start from the
// shared database and kept up to date by the manager's change notices.
//
// The lists hold pointers in their order (database order, then the order of
// later additions). Every object they ever held stays allocated until the
// lists themselves go: a record taken out of a list may still be in use by a
// running session, which keeps its server pointer until it closes.
//
// The lists keep one recordset per table for their whole life, made on first
// use and made again after a failure discarded it.
#pragma once

#include <memory>
#include <vector>

class CChannelInfo;
class CDaoChannelSet;
class CDaoDatabase;
class CDaoGroupSet;
class CDaoServerListSet;
class CGroupInfo;
class CInfoServer;

class CDeviceLists {
public:
    // Without a database (it could not be opened) the lists stay empty and
    // every load does nothing.
    explicit CDeviceLists(CDaoDatabase* pDatabase = nullptr);
    ~CDeviceLists();
    CDeviceLists(const CDeviceLists&) = delete;
    CDeviceLists& operator=(const CDeviceLists&) = delete;

    void SetDatabase(CDaoDatabase* pDatabase);
    CDaoDatabase* GetDatabase() const { return m_pDatabase; }

    // The start-up's loads, in this order: groups, servers (which link to
    // the groups), channels (which link to the servers). A failing table
    // shows its table's message, keeps the rows read before the failure and
    // gives false; the next load runs as usual.
    bool LoadGroups();
    bool LoadServers();
    bool LoadChannels();
    void LoadAll();

    std::vector<CGroupInfo*>& Groups() { return m_groups; }
    const std::vector<CGroupInfo*>& Groups() const { return m_groups; }
    std::vector<CInfoServer*>& Servers() { return m_servers; }
    const std::vector<CInfoServer*>& Servers() const { return m_servers; }
    std::vector<CChannelInfo*>& Channels() { return m_channels; }
    const std::vector<CChannelInfo*>& Channels() const { return m_channels; }

    // New records, owned by the lists until they go; not yet in any list.
    CGroupInfo* NewGroup();
    CInfoServer* NewServer();
    CChannelInfo* NewChannel();

    // The group of the list with that index (the last one when several
    // have it), else null.
    CGroupInfo* FindGroup(int nIndex) const;
    // The first server of the list with that index, else null.
    CInfoServer* FindServer(int nIndex) const;

    // The Channel recordset, made on first use; null without a database.
    CDaoChannelSet* ChannelSet();
    void DiscardChannelSet();

private:
    CDaoDatabase* m_pDatabase;

    std::vector<CGroupInfo*> m_groups;
    std::vector<CInfoServer*> m_servers;
    std::vector<CChannelInfo*> m_channels;

    std::vector<std::unique_ptr<CGroupInfo>> m_ownedGroups;
    std::vector<std::unique_ptr<CInfoServer>> m_ownedServers;
    std::vector<std::unique_ptr<CChannelInfo>> m_ownedChannels;

    std::unique_ptr<CDaoGroupSet> m_pGroupSet;
    std::unique_ptr<CDaoServerListSet> m_pServerSet;
    std::unique_ptr<CDaoChannelSet> m_pChannelSet;
};
