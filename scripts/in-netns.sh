#!/usr/bin/env bash
# Runs a command in a private network namespace with only loopback up, so
# nothing it does can reach any other host.
set -euo pipefail
if [ "${KX_IN_NETNS:-}" = 1 ]; then
  exec "$@"
fi
userns=()
if [ "$(id -u)" -ne 0 ]; then userns=(--map-root-user); fi
exec unshare --net "${userns[@]}" -- env KX_IN_NETNS=1 bash -c 'ip link set lo up && exec "$@"' in-netns "$@"
