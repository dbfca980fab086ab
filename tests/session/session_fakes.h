// Test doubles for the sessions: windows that record what they are told,
// Servoc calls that are counted and scripted, and a main window that
// writes down what it is asked to show.
#pragma once

#include "outside/Servoc/CInfoServer.h"
#include "viewer/session/IServerCalls.h"
#include "viewer/session/ISessionWindow.h"
#include "viewer/session/ISessionWindowFactory.h"
#include "viewer/session/IViewerShell.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sessiontest {

// One live window. GUI-thread calls are written to `calls` as short text;
// pump calls only count (they come from the timer thread).
class FakeWindow final : public ISessionWindow {
public:
    explicit FakeWindow(int place) : place(place) {}

    void CHPlaceIndex(int placeIndex) override { Note("place " + std::to_string(placeIndex)); }
    void CHInfo(int sessionIndex, int placeIndex, int serverIndex, const QString& serverName,
                int basePort, int channel, const QString& cameraName, bool virtualChannel,
                const QString& realServerName, int realServerIndex, std::uint16_t model) override {
        // The values go in the order in which Info declares its fields, so a field added or moved
        // there has to be followed here. Apart from the model they are all int and a swap would
        // still compile.
        info = {sessionIndex,           placeIndex,      serverIndex, basePort, channel,
                virtualChannel ? 1 : 0, realServerIndex, model};
        infoServerName = serverName;
        infoCamera = cameraName;
        infoRealName = realServerName;
        Note("info");
    }
    bool InitView(int x, int y, int cx, int cy, int w, int h) override {
        Note("view " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) +
             "," + std::to_string(cy) + "," + std::to_string(w) + "," + std::to_string(h));
        return true;
    }
    void SetShowRect(int, int, int, int, std::uint8_t) override { Note("rect"); }
    bool CHConnect(const QString& address, int socketType, bool, bool live,
                   std::uint8_t connectionByte) override {
        // A connected window refuses and keeps the address, live flag and byte of its first
        // connect. The attempt is still noted, so a test can see that it was made.
        if (connected) {
            Note("connect refused");
            return false;
        }
        connected = true;
        this->address = address;
        this->live = live;
        connNo = connectionByte;
        Note("connect " + std::to_string(socketType));
        return true;
    }
    // Playing a file counts as connected too. PlayFile sets `playing` and no command clears it, so
    // after a play this stays true even when code 9 or 10 has come.
    bool IsConnected() const override { return connected || playing; }
    void SetPause(bool pause) override {
        paused = pause;
        Note(pause ? "pause" : "run");
    }
    bool IsPaused() const override { return paused; }
    bool IsStepMode() const override { return stepMode; }
    // Every command is kept twice: the bare code for comparing a sequence and a text with flag and
    // value for Did. Just the codes handled below change the window's state; others, such as 4 or
    // 17, are merely recorded.
    void SetCHCmd(std::uint8_t code, bool flag, int value) override {
        codes.push_back(code);
        Note("code " + std::to_string(code) + (flag ? " on" : " off") + " " +
             std::to_string(value));
        if (code == 9 || code == 10) {
            connected = false;
            paused = true;
        }
        // Code 14 carries the pause in its flag, so 14 with the flag off lets the window run. 18,
        // 19 and 21 pause whatever the flag says: a step sent as "code 21 off 0" still leaves the
        // window paused.
        if (code == 14 || code == 18 || code == 19 || code == 21) {
            paused = code == 14 ? flag : true;
        }
    }
    void SetEventDisplay(bool on) override {
        eventShown = on;
        Note(on ? "event on" : "event off");
    }
    void Show(bool show) override {
        shown = show;
        Note(show ? "show" : "hide");
    }
    bool IsShown() const override { return shown; }

    // Pump calls must not use Note: `calls` is a plain vector that the GUI thread fills, and a
    // push from the timer thread would be a data race. They touch atomics alone.
    void ReadFrame() override {
        Enter();
        reads.fetch_add(1);
        Leave();
    }
    void ReceiveFrameCheck(bool show) override {
        Enter();
        checks.fetch_add(1);
        // Hidden checks are counted in both counters, so the checks that did show are the
        // difference of the two.
        if (!show) {
            hiddenChecks.fetch_add(1);
        }
        Leave();
    }
    // The address serves as the id, which makes it differ for any two windows alive at the same
    // time.
    platform::WPARAM NoticeId() const override { return reinterpret_cast<platform::WPARAM>(this); }
    bool PlayFile(int sessionIndex, int placeIndex, int ch, const QString& path,
                  bool continuous) override {
        Note("play " + std::to_string(sessionIndex) + " " + std::to_string(placeIndex) + " " +
             std::to_string(ch) + " " + path.toStdString() + (continuous ? " next" : ""));
        playing = true;
        return true;
    }
    void PlayReady() override { Note("ready"); }
    void SetSearchTime(int serverIndex, int ch, const QString& date,
                       const QString& slotTime) override {
        Note("search time " + std::to_string(serverIndex) + " " + std::to_string(ch) + " " +
             date.toStdString() + " " + slotTime.toStdString());
    }
    void SetSearchTimeChange(int steps) override { Note("time change " + std::to_string(steps)); }
    void SelectChannel() override { Note("select"); }
    // A test can set `channel` to override what CHInfo said; 0 means not set, as channels told to
    // a window start at 1.
    int Channel() const override { return channel != 0 ? channel : info.channel; }

    // The whole text has to match, so "code 21" does not find "code 21 off 0".
    bool Did(const std::string& call) const {
        for (const auto& c : calls) {
            if (c == call) {
                return true;
            }
        }
        return false;
    }

    // A pump call while `closed` is set is a fault the stop test counts.
    std::atomic<bool> closed{false};
    // Raised on the timer thread and looked at by the test at the end, so that thread has no
    // assertion to make itself.
    std::atomic<int> faults{0};
    // Above 0 while a pump call is between Enter and Leave; every call that raises it lowers it
    // again, so it returns to 0 when the pump is at rest.
    std::atomic<int> inside{0};

    const int place;
    std::vector<std::string> calls;
    std::vector<int> codes;
    struct Info {
        int session, place, server, port, channel, isVirtual, realIndex;
        std::uint16_t model;
    } info{};
    QString infoServerName, infoCamera, infoRealName;
    QString address;
    bool connected = false;
    bool playing = false;
    int channel = 0;
    bool live = false;
    std::uint8_t connNo = 0;
    // Set through GUI-thread calls and asked for through IsPaused and IsStepMode by a pump that
    // may run on the timer thread, hence atomic like the counters.
    std::atomic<bool> paused{false};
    std::atomic<bool> stepMode{false};
    bool eventShown = false;
    bool shown = false;
    std::atomic<int> reads{0};
    std::atomic<int> checks{0};
    std::atomic<int> hiddenChecks{0};

private:
    void Note(std::string s) { calls.push_back(std::move(s)); }
    void Enter() {
        if (closed.load()) {
            faults.fetch_add(1);
        }
        inside.fetch_add(1);
    }
    void Leave() { inside.fetch_sub(1); }
};

class FakeWindowFactory final : public ISessionWindowFactory {
public:
    std::unique_ptr<ISessionWindow> CreateLiveWindow(int tab, int place, const QString&) override {
        auto w = std::make_unique<FakeWindow>(place);
        // The caller becomes the owner, and the address kept here lasts no longer than the window
        // does. Creating the same tab and place again replaces the entry.
        made[tab][place] = w.get();
        return w;
    }
    // Looking up a place that was not created adds an empty entry and returns null; it does not
    // throw.
    FakeWindow* At(int tab, int place) { return made[tab][place]; }
    std::map<int, std::map<int, FakeWindow*>> made;
};

// Servoc calls by object. A connect succeeds unless the object's index is
// in `refuse`.
class FakeCalls final : public IServerCalls {
public:
    bool ServerConnect(CInfoServer& s, QObject* notify, int nType, int nSlot) override {
        // Noted before the refusal is decided, so refused tries are in the list as well. The mode
        // is copied at this moment, because the object may be given another one later.
        connects.push_back({&s, s.m_byConnectMode, nSlot});
        lastNotify = notify;
        (void)nType;
        if (refuse.count(s.m_nIndex) != 0) {
            return false;
        }
        // Only an accepted connect writes the slot into the server; after a refusal the object is
        // as it was.
        s.m_nSession = nSlot;
        return true;
    }
    void SendLogin(CInfoServer& s) override { logins.push_back(&s); }
    void ReceivePacketControl(CInfoServer& s) override { reads.push_back(&s); }
    void SendLiveCheck(CInfoServer& s) override { liveChecks.push_back(&s); }
    void ServerCHClose(CInfoServer& s) override { chCloses.push_back(&s); }
    void ServerClose(CInfoServer& s) override { closes.push_back(&s); }
    bool Reconnect(CInfoServer& s) override {
        reconnects.push_back(&s);
        return true;
    }
    void SetSearchTime(CInfoServer&, std::int64_t start) override {
        search.push_back("time " + std::to_string(start));
    }
    void SetSearchPause(CInfoServer&, std::uint16_t v) override {
        search.push_back("pause " + std::to_string(v));
    }
    void SetSearchDirectSpeed(CInfoServer&, std::uint16_t v) override {
        search.push_back("speed " + std::to_string(v));
    }
    void SetSearchStop(CInfoServer&) override { search.push_back("stop"); }
    void SetRelayCmd(CInfoServer& s, std::uint16_t v) override { relays.push_back({&s, v}); }

    struct Connect {
        CInfoServer* server;
        BYTE mode;
        int slot;
    };
    std::vector<Connect> connects;
    QObject* lastNotify = nullptr;
    std::set<int> refuse;
    std::vector<CInfoServer*> logins, reads, liveChecks, chCloses, closes, reconnects;
    // Time, pause, speed and stop share one list, so a test can check the order between them. The
    // server they were meant for is not recorded.
    std::vector<std::string> search;
    std::vector<std::pair<CInfoServer*, std::uint16_t>> relays;
};

// The main window: every call as one line of text.
class FakeShell final : public IViewerShell {
public:
    void SetTabText(int tab, const QString& text) override {
        tabText[tab] = text;
        // The text is filled in last, so a percent sign in a server name is not taken for another
        // placeholder.
        Note(QStringLiteral("tab %1 %2").arg(tab).arg(text));
    }
    void SelectTab(int tab) override { Note(QStringLiteral("select %1").arg(tab)); }
    void ShowNotice(const QString& title, const QString& l1, const QString& l2, const QString& l3,
                    int ms) override {
        // The texts and the time are kept here in full, while `calls` gets just the word "notice",
        // which holds its place in the order of events.
        notices.push_back(QStringList{title, l1, l2, l3, QString::number(ms)});
        Note(QStringLiteral("notice"));
    }
    void ApplyLayout() override { Note(QStringLiteral("layout")); }
    void SetSplit(int split, int firstPlace) override {
        Note(QStringLiteral("split %1 %2").arg(split).arg(firstPlace));
    }
    void EnableSplitButtons(bool a, bool b) override {
        Note(QStringLiteral("split buttons %1 %2").arg(a).arg(b));
    }
    // The bool is written as a number, so the line to look for ends in 1 or 0.
    void EnableRecordButton(bool e) override { Note(QStringLiteral("record button %1").arg(e)); }
    void EnableLayoutButtons() override { Note(QStringLiteral("layout buttons")); }
    void ShowLiveTabControls(int tab) override {
        Note(QStringLiteral("live controls %1").arg(tab));
    }
    void ShowChannelPanel() override { Note(QStringLiteral("channel panel")); }
    void ResetChannelPanel() override { Note(QStringLiteral("reset panel")); }
    void SetRecordButtonIdle() override { Note(QStringLiteral("record idle")); }
    void ClearSelectedLiveWindow() override { Note(QStringLiteral("clear selected")); }
    void ClearControlBar() override { Note(QStringLiteral("clear bar")); }
    void ResetControlBarIndicators() override { Note(QStringLiteral("reset indicators")); }
    void SetEventIndicator(int place, int state) override {
        Note(QStringLiteral("indicator %1 %2").arg(place).arg(state));
    }
    void CloseCameraMenu() override { Note(QStringLiteral("close camera menu")); }
    void RunCloseCommand() override { Note(QStringLiteral("close command")); }
    void TalkOff() override { Note(QStringLiteral("talk off")); }
    void ShowLogoPanes(int count) override { Note(QStringLiteral("logos %1").arg(count)); }
    void ShowPageLogos() override { Note(QStringLiteral("page logos")); }
    void RepaintTree() override { Note(QStringLiteral("repaint tree")); }
    void UpdateServerImage(CInfoServer* s) override {
        Note(QStringLiteral("image %1").arg(s->m_nIndex));
    }
    void StartHoldTimer() override { Note(QStringLiteral("hold timer")); }

    bool Did(const QString& line) const { return calls.contains(line); }

    QStringList calls;
    std::vector<QStringList> notices;
    std::map<int, QString> tabText;

private:
    void Note(const QString& s) { calls.push_back(s); }
};

}  // namespace sessiontest
