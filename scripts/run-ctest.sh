#!/usr/bin/env bash
# Runs the sanitizer suite, then the full suite; the exit code is non-zero when
# either failed. Meant to run inside the private namespace of in-netns.sh.
set -uo pipefail
jobs="${1:-$(nproc)}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

status=0
echo "== sanitizer build: core tests and fuzz smoke runs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'core|fuzz' || status=1
echo "== full build: all tests"
ctest --test-dir build --output-on-failure -j "$jobs" || status=1
exit "$status"
