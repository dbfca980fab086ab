#!/usr/bin/env bash
# Runs every test program of a build folder again and again while busy loops
# share the same cores, and prints a table of the failures: the way to find
# tests that hold on an idle machine and fail on a loaded CI machine.
#
#   bash scripts/soak.sh [--build DIR] [--runs N] [--busy K] [--cores LIST]
#                        [--regex RE] [--logs DIR]
#
#   --build DIR   build folder whose ctest tests run (default build)
#   --runs N      runs of each test program (default 5)
#   --busy K      busy loops beside the tests (default 2)
#   --cores LIST  cores the tests and the busy loops share, as taskset takes
#                 them (default 0,1)
#   --regex RE    only the test programs whose ctest name matches RE
#   --logs DIR    where the output of failed runs is kept
#                 (default DIR/soak-logs of the build folder)
#
# Each run is `ctest -R '^<name>$'`, so a test gets the environment, working
# folder, home folder and time limit the suite gives it; everything runs in
# the private network namespace of in-netns.sh, as the suite does. The exit
# code is non-zero when any run failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

build=build
runs=5
busy=2
cores=0,1
regex=
logs=
usage() {
  sed -n '2,/^set /p' "${BASH_SOURCE[0]}" | sed -n 's/^# \{0,1\}//p' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="${2:?}"; shift 2 ;;
    --runs) runs="${2:?}"; shift 2 ;;
    --busy) busy="${2:?}"; shift 2 ;;
    --cores) cores="${2:?}"; shift 2 ;;
    --regex) regex="${2:?}"; shift 2 ;;
    --logs) logs="${2:?}"; shift 2 ;;
    -h | --help) usage ;;
    *) echo "soak: unknown option $1" >&2; usage ;;
  esac
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$busy" =~ ^[0-9]+$ ]]; then
  echo "soak: --runs wants a count of 1 or more, --busy a count" >&2
  exit 2
fi
build="$(cd "$build" 2>/dev/null && pwd)" || { echo "soak: no build folder" >&2; exit 2; }
logs="${logs:-$build/soak-logs}"

# The tests reach nothing but loopback, as in the suite.
if [ "${KX_IN_NETNS:-}" != 1 ]; then
  exec bash "$root/scripts/in-netns.sh" bash "${BASH_SOURCE[0]}" --build "$build" \
    --runs "$runs" --busy "$busy" --cores "$cores" --logs "$logs" ${regex:+--regex "$regex"}
fi

# The test command makes a missing comparison tool a failure; so does this.
export KX_REQUIRE_ORACLES="${KX_REQUIRE_ORACLES:-1}"

mapfile -t tests < <(ctest --test-dir "$build" -N 2>/dev/null |
  sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p' |
  { if [ -n "$regex" ]; then grep -E -- "$regex"; else cat; fi; })
if [ ${#tests[@]} -eq 0 ]; then
  echo "soak: no test in $build${regex:+ matches $regex}" >&2
  exit 2
fi
mkdir -p "$logs"

busy_pids=()
current=
stop_busy() {
  local pid
  for pid in "${busy_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${busy_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  busy_pids=()
}
interrupted() {
  if [ -n "$current" ]; then
    kill -- "-$current" 2>/dev/null || kill "$current" 2>/dev/null
  fi
  stop_busy
  echo "soak: interrupted" >&2
  exit 130
}
trap stop_busy EXIT
trap interrupted INT TERM HUP

# Each loop also ends on its own soon after this script is gone, however it
# ended.
for ((i = 0; i < busy; ++i)); do
  taskset -c "$cores" bash -c \
    'while kill -0 "$1" 2>/dev/null; do for ((n = 0; n < 100000; ++n)); do :; done; done' \
    busy "$$" &
  busy_pids+=($!)
done

declare -A failures=() cases=() seconds=()
started=$(date +%s)
echo "soak: ${#tests[@]} test programs x $runs runs, $busy busy loops, cores $cores, $build"
echo "soak: load at the start: $(uptime)"
for ((run = 1; run <= runs; ++run)); do
  for name in "${tests[@]}"; do
    log="$logs/$name.run$run.log"
    t0=$(date +%s)
    # A process group of its own, so an interrupt can stop the whole run.
    setsid taskset -c "$cores" ctest --test-dir "$build" -R "^${name}\$" \
      --output-on-failure >"$log" 2>&1 &
    current=$!
    wait "$current"
    rc=$?
    current=
    seconds[$name]=$((${seconds[$name]:-0} + $(date +%s) - t0))
    if [ "$rc" -eq 0 ] && grep -q '100% tests passed' "$log"; then
      rm -f "$log"
      echo "run $run  ok    $name"
      continue
    fi
    failures[$name]=$((${failures[$name]:-0} + 1))
    # GoogleTest names the failed cases; after a crash or at the time limit
    # the case that was running is named, with what ctest saw.
    found="$(sed -n 's/^\[  FAILED  \] \([^ ,]*\.[^ ,]*\) (.*/\1/p' "$log" | sort -u | tr '\n' ' ')"
    if [ -z "$found" ]; then
      how="$(grep -o -m1 -E '\*\*\*(Timeout|Exception: [A-Za-z]+|Failed)|Not Run' "$log")"
      how="${how#\*\*\*}"
      last="$(sed -n 's/^\[ RUN      \] \([^ ]*\)$/\1/p' "$log" | tail -n 1)"
      if [ -n "$last" ] && grep -qF "[       OK ] $last " "$log"; then last=; fi
      how="${how// /_}"
      found="${last:-(no_case)}:${how:-failed} "
    fi
    cases[$name]="${cases[$name]:-}$found"
    echo "run $run  FAIL  $name  ${found}(log: $log)"
  done
done
stop_busy

echo
echo "soak: $runs runs, $busy busy loops on cores $cores, $(($(date +%s) - started)) s"
echo "soak: load at the end: $(uptime)"
printf '%-44s %5s %8s %8s  %s\n' "test program" runs failures "s/run" "failing cases (times)"
total=0
for name in "${tests[@]}"; do
  n=${failures[$name]:-0}
  total=$((total + n))
  named=
  if [ "$n" -gt 0 ]; then
    named="$(tr ' ' '\n' <<<"${cases[$name]}" | sed '/^$/d' | sort | uniq -c |
      awk '{ printf "%s(%d) ", $2, $1 }')"
  fi
  printf '%-44s %5d %8d %8d  %s\n' "$name" "$runs" "$n" "$((${seconds[$name]} / runs))" "$named"
done
echo "soak: $total failed runs"
[ "$total" -eq 0 ]
