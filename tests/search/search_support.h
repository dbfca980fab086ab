// Shared doubles of the search tests: a main window that records what the
// search window asks of it, and Servoc calls that log the search calls.
#pragma once

#include "outside/Servoc/CInfoServer.h"
#include "viewer/search/ISearchHost.h"
#include "viewer/session/IServerCalls.h"

#include <QString>
#include <QStringList>

namespace kxtest {

// Both doubles turn calls into short strings in call order, so a test can compare a whole
// QStringList with the sequence it expects. FakeSearchHost holds a LoggingCalls and hands out its
// address, so requests to the host and commands to a server land in separate logs, and their order
// relative to each other is not kept. The reserved tab feeds back into later answers: once
// ReserveSession sets it, FindFreeSession passes over it.
class LoggingCalls : public IServerCalls {
public:
    bool ServerConnect(CInfoServer& s, QObject*, int type, int slot) override {
        log << QStringLiteral("connect %1 %2 %3").arg(s.m_nIndex).arg(type).arg(slot);
        return true;
    }
    // Calls with an empty body leave no trace, so exact log comparisons do not depend on them.
    void SendLogin(CInfoServer&) override {}
    void ReceivePacketControl(CInfoServer&) override {}
    void SendLiveCheck(CInfoServer&) override {}
    void ServerCHClose(CInfoServer& s) override {
        log << QStringLiteral("chclose %1").arg(s.m_nIndex);
    }
    void ServerClose(CInfoServer& s) override { log << QStringLiteral("close %1").arg(s.m_nIndex); }
    bool Reconnect(CInfoServer&) override { return true; }
    void SetSearchPause(CInfoServer&, std::uint16_t) override {}
    void SetSearchDirectSpeed(CInfoServer&, std::uint16_t) override {}
    void SetSearchStop(CInfoServer& s) override {
        log << QStringLiteral("stop %1").arg(s.m_nIndex);
    }
    void SetRelayCmd(CInfoServer&, std::uint16_t) override {}
    // The time argument is left out of the log; only the server index can be checked.
    void SetSearchTime(CInfoServer& s, std::int64_t) override {
        log << QStringLiteral("time %1").arg(s.m_nIndex);
    }

    QStringList log;
};

class FakeSearchHost : public ISearchHost {
public:
    // Logged before the result is given, so a refused open still shows up.
    bool OpenSearchServer(int session) override {
        log << QStringLiteral("open %1").arg(session);
        return openResult;
    }
    void StartPlayback() override { log << QStringLiteral("play"); }
    void CloseSearch() override { log << QStringLiteral("closesearch"); }
    // With busy[0] set and tab 1 reserved the answer is 2; -1 means that no tab is left.
    int FindFreeSession() const override {
        for (int s = 0; s < 5; ++s) {
            if (!busy[s] && s != reserved) {
                return s;
            }
        }
        return -1;
    }
    // Passing -1 gives the tab back, which the log shows as "reserve -1".
    void ReserveSession(int session) override {
        reserved = session;
        log << QStringLiteral("reserve %1").arg(session);
    }
    int ReservedSession() const override { return reserved; }
    void SelectTab(int tab) override { log << QStringLiteral("tab %1").arg(tab); }
    // An empty line keeps its separator, as in "notice T188||T189|T190|3000".
    void ShowNotice(const QString& title, const QString& l1, const QString& l2, const QString& l3,
                    int ms) override {
        log << QStringLiteral("notice %1|%2|%3|%4|%5").arg(title, l1, l2, l3).arg(ms);
    }
    CDeviceLists* Lists() override { return lists; }
    CDaoDatabase* Database() override { return database; }
    IServerCalls* ServerCalls() override { return &calls; }
    QString UiText(int n) const override { return QStringLiteral("T%1").arg(n); }

    QStringList log;
    bool openResult = true;
    bool busy[5] = {};
    int reserved = -1;
    CDeviceLists* lists = nullptr;
    CDaoDatabase* database = nullptr;
    LoggingCalls calls;
};

}  // namespace kxtest
