/*
 * Binds connection numbers to peer addresses, and on withdrawal ends the backup and search held
 * under the number.
 */
#include "tools/devsim/SessionTable.h"

#include "tools/devsim/BackupFeed.h"
#include "tools/devsim/SearchFeed.h"

namespace devsim {

std::uint8_t SessionTable::Issue(std::uint32_t address) {
    for (int step = 1; step <= 255; ++step) {
        // The modulo wraps 255 round to 1 and never yields 0, which means none is free: after 254
        // comes 255, then 1.
        const auto number = static_cast<std::uint8_t>((m_last + step - 1) % 255 + 1);
        if (m_issued.find(number) == m_issued.end()) {
            m_issued[number] = address;
            m_last = number;
            return number;
        }
    }
    return 0;
}

void SessionTable::Withdraw(std::uint8_t number) {
    auto it = m_issued.find(number);
    if (it == m_issued.end()) {
        return;
    }
    const std::uint32_t address = it->second;
    // Erased before the feeds and handler run, so they find the number already free.
    m_issued.erase(it);
    if (m_backup != nullptr) {
        m_backup->End(number);
    }
    if (m_search != nullptr) {
        m_search->End(number);
    }
    if (m_onWithdraw) {
        m_onWithdraw(number, address);
    }
}

bool SessionTable::Admits(std::uint8_t number, std::uint32_t address) const {
    if (!m_enforced) {
        return true;
    }
    auto it = m_issued.find(number);
    return it != m_issued.end() && it->second == address;
}

}  // namespace devsim
