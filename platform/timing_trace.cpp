/*
 * Formats each event in a stack buffer and hands it to the system in a single write, once a flag
 * read from the environment lets it through.
 */
#include "platform/timing_trace.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <time.h>
#include <unistd.h>

namespace platform {

bool TimingTraceOn() {
    // Set on the first call, so later changes to the variable go unnoticed.
    static const bool on = [] {
        const char* value = std::getenv(kTimingTraceVariable);
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

void TimingTrace(const char* event, const QString& detail) {
    if (!TimingTraceOn()) {
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const double ms = static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
    const QByteArray text = detail.toUtf8();
    char line[512];
    int n = std::snprintf(line, sizeof line, "kx-trace %.3f %s%s%s\n", ms, event,
                          text.isEmpty() ? "" : " ", text.constData());
    if (n <= 0) {
        return;
    }
    // snprintf returns the length it wanted, so an overlong line is cut to 511 bytes, the last of
    // them the newline at line[510].
    if (n >= static_cast<int>(sizeof line)) {
        n = sizeof line - 1;
        line[n - 1] = '\n';
    }
    // One write per line, so lines from several threads never mix.
    const ssize_t written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(n));
    static_cast<void>(written);
}

}  // namespace platform
