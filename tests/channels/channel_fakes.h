// Test doubles for the channel actions and the panel: a tile that writes
// down what it is told, a recording video call, and a small world of
// sessions with fake windows and servers.
#pragma once

#include "livewnd/pipeline/CLiveTileState.h"
#include "outside/Servoc/CInfoServer.h"
#include "session/session_fakes.h"
#include "support/manual_tick_timer.h"
#include "viewer/channels/IChannelCalls.h"
#include "viewer/channels/IChannelTile.h"
#include "viewer/session/CServerSession.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace channeltest {

// Stands in for the tiles, the outgoing video call and the sessions, so that a test can set up a
// state, run an action and read back what came of it. A tile answers from plain public fields and
// lists the commands it gets in order, while the recording call keeps the values of each send.
// Sessions and servers live together in one world: making a server for a tab also puts that tab's
// session on it, and the world unhooks them before its members go.
class FakeTile final : public IChannelTile {
public:
    explicit FakeTile(bool live) : m_live(live) {}

    // Hands out the tile's own state, so a field written by a test is seen at the next read; a
    // gateway tile has none and gives null.
    CLiveTileState* LiveState() override { return m_live ? &state : nullptr; }
    // The object's address is the id, so two tiles that exist together cannot share one.
    platform::WPARAM NoticeId() const override { return reinterpret_cast<platform::WPARAM>(this); }
    void SetCHCmd(std::uint8_t code, bool, int) override {
        calls.push_back("code " + std::to_string(code));
    }
    void RecordStart() override { calls.push_back("record start"); }
    void RecordEnd() override { calls.push_back("record end"); }
    void SelectChannel() override { calls.push_back("select"); }
    // A live tile's pause is the flag in its state, which a test can also set directly without a
    // recorded call; a gateway tile keeps its own flag.
    bool IsPaused() const override { return m_live ? state.m_bPause != 0 : gatePaused; }
    void SetPause(bool pause) override {
        calls.push_back(pause ? "pause" : "run");
        if (m_live) {
            state.m_bPause = pause ? 1 : 0;
        } else {
            gatePaused = pause;
        }
    }
    void SetChangeSizeCmd() override { calls.push_back("size"); }
    void SaveJpeg() override { calls.push_back("jpeg"); }
    bool GetInvert() const override { return inverted; }
    void SetInvert(bool invert) override {
        calls.push_back(invert ? "invert" : "upright");
        inverted = invert;
    }
    QString ChannelName() const override { return name; }
    QRect WindowRect() const override { return rect; }

    std::string Calls() const {
        std::string s;
        for (const auto& c : calls) {
            s += (s.empty() ? "" : ", ") + c;
        }
        return s;
    }

    CLiveTileState state;
    std::vector<std::string> calls;
    bool gatePaused = false;
    bool inverted = false;
    QString name;
    QRect rect{14, 17, 193, 147};

private:
    bool m_live;
};

class RecordingChannelCalls final : public IChannelCalls {
public:
    // Plain ints, so that the byte arguments are compared and printed as numbers. The server
    // pointer is not owned and tells which device was called.
    struct Sent {
        CInfoServer* server;
        int channel, codec, resolution, frameRate, bitrate;
    };
    void SendVideoCtrl(CInfoServer& server, std::uint16_t channel, std::uint8_t codec,
                       std::uint8_t resolution, std::uint8_t frameRate,
                       std::uint8_t bitrate) override {
        sent.push_back({&server, channel, codec, resolution, frameRate, bitrate});
    }
    std::vector<Sent> sent;
};

// Five tabs' sessions with fake windows; each tab's server is made on
// demand with a model text.
class World {
public:
    World() {
        for (int tab = 0; tab < 5; ++tab) {
            auto timer = std::make_unique<platform::ManualTickTimer>();
            sessions[static_cast<std::size_t>(tab)] =
                std::make_unique<CServerSession>(nullptr, tab, &calls, std::move(timer));
            sessions[static_cast<std::size_t>(tab)]->CreateLiveWindows(factory, QString());
        }
    }
    ~World() {
        // The servers are declared last and so destroyed before the sessions; the pumps are
        // stopped and the pointers dropped first, so no session is left with a dead server.
        for (auto& s : sessions) {
            s->StopPump();
            s->m_pServer = nullptr;
        }
    }

    CServerSession& Session(int tab) { return *sessions[static_cast<std::size_t>(tab)]; }
    CInfoServer& Server(int tab, int index, const char* model, const char* name = "DVR") {
        auto server = std::make_unique<CInfoServer>();
        server->m_nIndex = index;
        server->m_strModel = QString::fromLatin1(model);
        server->m_strName = QString::fromUtf8(name);
        server->m_strIP = QStringLiteral("127.0.0.1");
        server->m_nPort = 9000;
        // Stays good as the vector grows, since only the unique_ptr moves and not the server.
        CInfoServer& ref = *server;
        servers.push_back(std::move(server));
        // A negative tab only adds the server to the list and leaves the sessions as they are.
        if (tab >= 0) {
            Session(tab).m_pServer = &ref;
            Session(tab).m_byState = CServerSession::kLive;
        }
        return ref;
    }
    std::vector<CInfoServer*> List() const {
        std::vector<CInfoServer*> list;
        for (const auto& s : servers) {
            list.push_back(s.get());
        }
        return list;
    }

    sessiontest::FakeCalls calls;
    sessiontest::FakeWindowFactory factory;
    std::array<std::unique_ptr<CServerSession>, 5> sessions;
    std::vector<std::unique_ptr<CInfoServer>> servers;
};

}  // namespace channeltest
