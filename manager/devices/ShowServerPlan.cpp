/*
 * Narrows the case by early returns, from type to model to right, and leaves fields that no branch
 * sets at their defaults; gateway models therefore keep the setup button as it is.
 */
#include "manager/devices/ShowServerPlan.h"

// With last = 100, now = 160 is not due and 161 is; now = 99 gives -1, which wraps to a huge value
// and is due.
bool RecheckDue(std::int64_t last, std::int64_t now) {
    return static_cast<std::uint64_t>(now - last) > static_cast<std::uint64_t>(kRecheckSeconds);
}

ShowServerPlan PlanShowServer(std::uint8_t type, std::uint16_t modelCode, std::uint8_t right,
                              std::int64_t lastDateTime, std::int64_t now) {
    ShowServerPlan plan;
    if (type != 0) {
        plan.setup = ShowServerPlan::Setup::Disable;
        return plan;
    }
    if (modelCode >= 0x9000) {
        plan.monitorConnect = right == 0;
        return plan;
    }
    const bool due = RecheckDue(lastDateTime, now);
    if (modelCode <= 0x8000) {
        plan.setup = ShowServerPlan::Setup::Enable;
        if (right == 0) {
            plan.startInfo = true;
        } else if (due) {
            plan.resetRight = true;
            plan.startInfo = true;
        }
        return plan;
    }
    // DVRs.
    if (right == 0) {
        plan.setup = ShowServerPlan::Setup::Disable;
        plan.startInfo = true;
        return plan;
    }
    // A known right other than 1 disables setup but is still rechecked when due.
    plan.setup = right == 1 ? ShowServerPlan::Setup::Enable : ShowServerPlan::Setup::Disable;
    if (due) {
        plan.resetRight = true;
        plan.startInfo = true;
    }
    return plan;
}
