// Timing trace lines, so a benchmark can time the programs from outside
// (launch to main window, a connection to its first pictures). With
// KX_TRACE_TIMING=1 in the environment each event writes one line to
// standard error:
//   kx-trace <ms> <event> [<detail>]
// <ms> is CLOCK_MONOTONIC in milliseconds with three decimals, the clock a
// benchmark reads when it starts the program. Without the variable nothing
// is written and an event costs one test of a flag.
#pragma once

#include <QString>

namespace platform {

inline constexpr char kTimingTraceVariable[] = "KX_TRACE_TIMING";

bool TimingTraceOn();
// One line, written whole (safe from any thread).
void TimingTrace(const char* event, const QString& detail = QString());

}  // namespace platform
