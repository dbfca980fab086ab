#!/usr/bin/env bash
# Installs what is missing, builds everything once with warnings as errors, and
# runs the whole test suite inside a private network namespace.
#
# The one build is clang with AddressSanitizer and UndefinedBehaviorSanitizer:
# every library and program, every test (the widget tests offscreen), the
# libFuzzer targets (a short smoke run of each is a test) and the benchmarks
# (built, never run). Each phase prints how long it took, and a table of all
# phases closes the output. KX_TEST_BUILD names another build folder than
# build-asan; KX_JOBS another number of parallel jobs than the machine's cores.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${KX_TEST_BUILD:-build-asan}"
jobs="${KX_JOBS:-$(nproc)}"

phases=()
run_phase() {
  local name="$1"
  shift
  echo "== $name"
  local start=$SECONDS status=0
  "$@" || status=$?
  local took=$((SECONDS - start))
  phases+=("$(printf '%-34s %5d s  %s' "$name" "$took" "$([ "$status" -eq 0 ] && echo ok || echo "FAILED ($status)")")")
  echo "== $name: ${took} s"
  return "$status"
}
print_phases() {
  echo "== phases (load when the run ended: $(cut -d' ' -f1-3 /proc/loadavg))"
  printf '  %s\n' "${phases[@]}"
}
trap print_phases EXIT

run_phase "package check" bash scripts/install-deps.sh

# A file clang-format would change fails the run at once.
run_phase "layout check" bash scripts/check-format.sh

# The comparisons with ffmpeg, ffprobe and sox fail instead of skipping when a
# tool is missing: install-deps put them there, so their absence is a fault.
export KX_REQUIRE_ORACLES=1

gen=()
if command -v ninja >/dev/null; then gen=(-G Ninja); fi
# Line tables only: readable sanitizer reports without the cost of full debug info.
run_phase "configure" cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_WERROR=ON -DKX_SANITIZE=ON -DKX_FUZZ=ON -DKX_BENCH=ON
run_phase "build (clang, ASan+UBSan)" cmake --build "$build" -j "$jobs"

# The suite's summary line ends the output, before the table of phases.
run_phase "tests (core, widgets, fuzz smoke)" \
  bash scripts/in-netns.sh bash scripts/run-ctest.sh "$build" "$jobs"
