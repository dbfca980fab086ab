#!/usr/bin/env bash
# Runs one test program in a process group of its own and, once it has ended,
# ends whatever it started and left behind (a device simulator, a second
# program). A test that crashed would otherwise leave a child holding ctest's
# output pipe open, and ctest would wait for it until the test's timeout.
set -m
"$@" &
pid=$!
wait "$pid"
status=$?
if kill -TERM -- "-$pid" 2>/dev/null; then
  for _ in $(seq 50); do
    kill -0 -- "-$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null
fi
exit "$status"
