// How evenly the periodic timer ticks at the frame pump's 4 ms: runs it for
// 10 s and reports, in microseconds, the error of each period (time between
// two ticks minus 4 ms, absolute), the ticks skipped after stalls, and the
// drift of the whole run against the 4 ms grid.
#include "platform/periodic_timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kPeriodMs = 4;
constexpr int kSeconds = 10;

std::int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BM_PeriodicTimer4ms(benchmark::State& state) {
    std::vector<double> periodErrorUs;
    std::uint64_t skipped = 0;
    for (auto _ : state) {
        const std::size_t capacity = kSeconds * 1000 / kPeriodMs + 64;
        std::vector<std::int64_t> stamps(capacity);
        std::atomic<std::size_t> count{0};
        platform::PeriodicTimer timer;
        timer.Start(kPeriodMs, [&] {
            const std::size_t i = count.load(std::memory_order_relaxed);
            if (i < stamps.size()) {
                stamps[i] = MonotonicNs();
                count.store(i + 1, std::memory_order_release);
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        timer.Stop();
        skipped = timer.SkippedTicks();
        const std::size_t n = count.load(std::memory_order_acquire);
        constexpr double kPeriodNs = kPeriodMs * 1e6;
        periodErrorUs.clear();
        for (std::size_t i = 1; i < n; ++i) {
            const double interval = static_cast<double>(stamps[i] - stamps[i - 1]);
            periodErrorUs.push_back(std::abs(interval - kPeriodNs) / 1e3);
        }
        state.counters["ticks"] = static_cast<double>(n);
        if (n > 1) {
            // Absolute deadlines: the span of all ticks is a whole number of
            // periods (skipped ones included) give or take one tick's delay,
            // however long the run.
            const double span = static_cast<double>(stamps[n - 1] - stamps[0]);
            const double periods = static_cast<double>(n - 1 + skipped);
            state.counters["drift_us"] = (span - periods * kPeriodNs) / 1e3;
        }
    }
    state.counters["skipped"] = static_cast<double>(skipped);
    state.counters["period_err_p50_us"] = Percentile(periodErrorUs, 0.50);
    state.counters["period_err_p99_us"] = Percentile(periodErrorUs, 0.99);
    state.counters["period_err_max_us"] = Percentile(periodErrorUs, 1.0);
}

BENCHMARK(BM_PeriodicTimer4ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
