// What selecting a server does, decided apart from the window: the setup
// button, whether the stored access right is reset, and whether an
// information connection (or, for a gateway device, the monitor control's
// connection) starts. The window carries the plan out.
#pragma once

#include <cstdint>

struct ShowServerPlan {
    enum class Setup { Keep, Enable, Disable };
    Setup setup = Setup::Keep;
    bool resetRight = false;      // right := 0 in memory and row, image 1, notice
    bool startInfo = false;       // information connection
    bool monitorConnect = false;  // a gateway device through the monitor control

    bool operator==(const ShowServerPlan&) const = default;
};

// Seconds after the last login past which a known right is checked again.
inline constexpr std::int64_t kRecheckSeconds = 60;

// True when more than kRecheckSeconds have passed since `last`. The
// difference is taken unsigned, so a last login in the future is due too.
bool RecheckDue(std::int64_t last, std::int64_t now);

ShowServerPlan PlanShowServer(std::uint8_t type, std::uint16_t modelCode, std::uint8_t right,
                              std::int64_t lastDateTime, std::int64_t now);
