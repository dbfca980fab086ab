// The seeded device list the lists tests load: three groups (one empty), six
// servers of every kind (one whose group does not exist, one never logged
// in, one virtual), and their channel rows, including rows the loader must
// skip or leave unlinked. Passwords go in sealed, as the manager writes
// them, except one stored in clear by an earlier installation.
#pragma once

#include <QString>
#include <QVariant>

#include "common/db/CDaoChannelSet.h"
#include "common/db/CDaoGroupSet.h"
#include "common/db/CDaoServerListSet.h"
#include "db/db_test_util.h"

namespace liststest {

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct ServerRow {
    int group;
    const char* name;
    const char* model;
    int right;
    int type;
    const char* password;
};

// Index = position + 1 (the table's keys count from 1).
// clang-format off
inline const ServerRow kServers[] = {
    {1, "정문 DVR", "8001", 1, 0, "secret1"},
    {2, "주차장 카메라", "4001", 2, 0, "secret2"},
    {1, "신규 장비", "8002", 0, 0, ""},
    {1, "가상 서버", "FF00", 1, 1, ""},
    {99, "떠돌이", "2001", 1, 0, "secret5"},
    {2, "영상 서버", "2002", 1, 0, "secret6"},
};
// clang-format on

struct ChannelRow {
    int server;
    int position;
    const char* name;
    int use;
    int realServer;
    int realPosition;
};

// Not in ServerIndex order, so the load's sort shows.
// clang-format off
inline const ChannelRow kChannels[] = {
    {4, 0, "가상 1", 1, 1, 2},   // mapped to 정문 DVR channel 3
    {4, 1, "가상 2", 1, 77, 3},  // mapped to a server that is gone
    {4, 2, "", 0, 0, 0},         // not mapped
    {1, 0, "현관", 1, 0, 0},
    {1, 1, "복도", 1, 0, 0},
    {1, 2, "창고", 0, 0, 0},
    {1, 16, "범위 밖", 1, 0, 0},  // no 17th slot: skipped
    {42, 0, "주인 없음", 1, 0, 0},
    {2, 0, "입구", 1, 0, 0},
};
// clang-format on

inline void AddGroup(CDaoDatabase* db, const QString& name) {
    CDaoGroupSet g(db);
    g.Open();
    g.AddNew();
    g.m_Name = name;
    g.Update();
    g.Close();
}

inline void AddServer(CDaoDatabase* db, const ServerRow& r, int port) {
    CDaoServerListSet s(db);
    s.Open();
    s.AddNew();
    s.m_GroupIndex = r.group;
    s.m_Name = U(r.name);
    s.m_Model = QString::fromLatin1(r.model);
    s.m_Right = static_cast<uint8_t>(r.right);
    s.m_Type = static_cast<uint8_t>(r.type);
    s.m_IP = r.type == 1 ? QStringLiteral("0.0.0.0") : QStringLiteral("127.0.0.%1").arg(port % 250);
    s.m_IPType = static_cast<uint8_t>(port % 2);
    s.m_MAC = r.type == 1 ? QStringLiteral("0:0:0:0:0:0") : QStringLiteral("00:1A:2B:3C:4D:5E");
    s.m_Port = port;
    s.m_LoginID = QStringLiteral("molva");
    s.m_LoginPW = QString::fromLatin1(r.password);
    s.m_SWRUse = static_cast<uint8_t>(port % 2);
    s.m_Memo = U("메모 ") + U(r.name);
    s.m_LastDateTime = 1700000000 + port;
    s.Update();
    s.Close();
}

inline void AddChannel(CDaoDatabase* db, const ChannelRow& r) {
    CDaoChannelSet c(db);
    c.Open();
    c.AddNew();
    c.m_ServerIndex = r.server;
    c.m_CHIndex = static_cast<uint8_t>(r.position);
    c.m_Name = U(r.name);
    c.m_UseChannel = static_cast<uint8_t>(r.use);
    c.m_Real_Server = r.realServer;
    c.m_Real_CHIndex = static_cast<uint8_t>(r.realPosition);
    c.Update();
    c.Close();
}

// Fills an open database with the rows above; the server of row i gets port
// 4000 + i.
inline void Seed(CDaoDatabase* db) {
    for (const char* name : {"본사", "지점 A", "빈 그룹"}) {
        AddGroup(db, U(name));
    }
    int i = 0;
    for (const ServerRow& r : kServers) {
        AddServer(db, r, 4000 + i++);
    }
    for (const ChannelRow& r : kChannels) {
        AddChannel(db, r);
    }
}

// The seeded tree, as DumpServerTree writes it.
inline QStringList SeededTree() {
    return {
        U("본사 [0]"),   U("  정문 DVR [2]"),      U("  신규 장비 [1]"), U("  가상 서버 [5]"),
        U("지점 A [0]"), U("  주차장 카메라 [4]"), U("  영상 서버 [3]"), U("빈 그룹 [0]"),
    };
}

}  // namespace liststest
