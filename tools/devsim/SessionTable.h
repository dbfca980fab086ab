// The connection numbers the control side has issued to logged-in
// sessions. With accounts set, the stream side serves a command only when
// it carries a number issued to a session from the same peer address; a
// number stays issued until its session ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace devsim {

class BackupFeed;
class SearchFeed;

class SessionTable {
public:
    // enforced: the device has accounts, so video needs a logged-in session.
    explicit SessionTable(bool enforced = false) : m_enforced(enforced) {}

    // A free number 1-255 for a session from address (IPv4, host order), the
    // one after the last issued first; 0 when all are in use.
    std::uint8_t Issue(std::uint32_t address);
    // Ends the number's session; the stream side is told so it can stop the
    // video that used it.
    void Withdraw(std::uint8_t number);

    bool Admits(std::uint8_t number, std::uint32_t address) const;
    bool Enforced() const { return m_enforced; }
    std::size_t Count() const { return m_issued.size(); }

    // The recordings backup sessions copy (null: none); a session's copy ends
    // with the session.
    void SetBackupFeed(BackupFeed* feed) { m_backup = feed; }
    BackupFeed* Backup() const { return m_backup; }
    // The recordings search sessions play (null: none); ends with the session.
    void SetSearchFeed(SearchFeed* feed) { m_search = feed; }
    SearchFeed* Search() const { return m_search; }

    using WithdrawHandler = std::function<void(std::uint8_t number, std::uint32_t address)>;
    void OnWithdraw(WithdrawHandler handler) { m_onWithdraw = std::move(handler); }

private:
    bool m_enforced;
    std::map<std::uint8_t, std::uint32_t> m_issued;  // number -> peer address
    std::uint8_t m_last = 0;
    WithdrawHandler m_onWithdraw;
    BackupFeed* m_backup = nullptr;
    SearchFeed* m_search = nullptr;
};

}  // namespace devsim
