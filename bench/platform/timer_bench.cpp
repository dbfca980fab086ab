// How evenly the periodic timer ticks at the frame pump's 4 ms: runs it for
// 10 s and reports, in microseconds, the error of each period (time between
// two ticks minus 4 ms, absolute) and each tick's lateness against its
// absolute deadline on the grid that started with the timer.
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
    std::vector<double> latenessUs;
    std::uint64_t skipped = 0;
    for (auto _ : state) {
        const std::size_t capacity = kSeconds * 1000 / kPeriodMs + 64;
        std::vector<std::int64_t> stamps(capacity);
        std::atomic<std::size_t> count{0};
        platform::PeriodicTimer timer;
        const std::int64_t start = MonotonicNs();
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
        latenessUs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            // Tick i is due at start + (i + 1) periods unless ticks were skipped,
            // which the skipped counter shows.
            const double due = static_cast<double>(start) + static_cast<double>(i + 1) * kPeriodNs;
            latenessUs.push_back((static_cast<double>(stamps[i]) - due) / 1e3);
            if (i > 0) {
                const double interval = static_cast<double>(stamps[i] - stamps[i - 1]);
                periodErrorUs.push_back(std::abs(interval - kPeriodNs) / 1e3);
            }
        }
        state.counters["ticks"] = static_cast<double>(n);
    }
    state.counters["skipped"] = static_cast<double>(skipped);
    state.counters["period_err_p50_us"] = Percentile(periodErrorUs, 0.50);
    state.counters["period_err_p99_us"] = Percentile(periodErrorUs, 0.99);
    state.counters["period_err_max_us"] = Percentile(periodErrorUs, 1.0);
    state.counters["late_p50_us"] = Percentile(latenessUs, 0.50);
    state.counters["late_p99_us"] = Percentile(latenessUs, 0.99);
    state.counters["late_max_us"] = Percentile(latenessUs, 1.0);
}

BENCHMARK(BM_PeriodicTimer4ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
