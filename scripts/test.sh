#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and runs
# the whole test suite inside a private network namespace:
#   1. a clang build with ASan+UBSan of the code that needs no display, with
#      the libFuzzer targets, whose tests and short fuzz runs go first;
#   2. the full build, whose complete suite runs last (ctest's summary ends the output).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

# Layout first: a file clang-format would change fails the run at once.
bash scripts/check-format.sh

# The comparisons with ffmpeg, ffprobe and sox fail instead of skipping when a
# tool is missing: install-deps put them there, so their absence is a fault.
export KX_REQUIRE_ORACLES=1

jobs="$(nproc)"
gen=()
if command -v ninja >/dev/null; then gen=(-G Ninja); fi

# Line tables only: readable sanitizer reports without the cost of full debug info.
cmake -S . -B build-asan "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKX_WERROR=ON -DKX_SANITIZE=ON -DKX_CORE_ONLY=ON -DKX_FUZZ=ON -DKX_BENCH=OFF
cmake --build build-asan -j "$jobs"

cmake -S . -B build "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DKX_WERROR=ON
cmake --build build -j "$jobs"

exec bash scripts/in-netns.sh bash scripts/run-ctest.sh "$jobs"
