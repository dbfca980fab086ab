// A timed list of things the device does on its own to its control
// sessions: events, a new relay address, ends of searches and backups, a
// dropped link, keep-alives left unanswered. Times count in ms from the
// first successful login, and each step acts on the sessions logged in at
// that moment.
//
//   # comment
//   500  event 5 1          channel 5 (1-16) event on (0 off)
//   800  address 10.0.0.7   relay address (sent as it is)
//   900  search-end 2       SEARCH_END code 2 to sessions in search mode
//   900  backup-end 3       BACKUP_END code 3 to sessions in backup mode
//   1000 mute 5000          leave LIVE_CHECKs unanswered for 5 s (0: for good)
//   1500 drop               close the control connections
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct ScriptStep {
    enum class Action { Event, Address, SearchEnd, BackupEnd, Mute, Drop };
    std::int64_t atMs = 0;
    Action action = Action::Drop;
    int a = 0;         // event: channel 1-16; ends: code; mute: ms
    int b = 0;         // event: state
    std::string text;  // address
};

class ControlScript {
public:
    // False with the line's number and problem.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    // Steps in time order.
    const std::vector<ScriptStep>& Steps() const { return m_steps; }
    bool Empty() const { return m_steps.empty(); }

private:
    std::vector<ScriptStep> m_steps;
};

}  // namespace devsim
