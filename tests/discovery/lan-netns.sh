#!/usr/bin/env bash
# Runs a command in a network namespace of its own that holds loopback and
# one veth pair on 192.0.2.0/24 (the documentation network): the manager's
# side is 192.0.2.1, the simulated devices are 192.0.2.10-13, and the
# default route leads into the pair, so a broadcast to 255.255.255.255 stays
# inside it. The command does not run when any other interface is up.
set -euo pipefail
if [ "${KX_LAN_NETNS:-}" != 1 ]; then
  userns=()
  if [ "$(id -u)" -ne 0 ]; then userns=(--map-root-user); fi
  exec unshare --net "${userns[@]}" -- env KX_LAN_NETNS=1 bash "$0" "$@"
fi
ip link set lo up
ip link add kxlan0 type veth peer name kxlan1
ip addr add 192.0.2.1/24 dev kxlan0
for host in 10 11 12 13; do ip addr add "192.0.2.$host/24" dev kxlan1; done
ip link set kxlan0 up
ip link set kxlan1 up
ip route add default dev kxlan0
up=$(ip -o link show up | awk -F': ' '{print $2}' | sed 's/@.*//' | sort | tr '\n' ' ')
if [ "$up" != "kxlan0 kxlan1 lo " ]; then
  echo "lan-netns: refusing to run, interfaces up: $up" >&2
  exit 1
fi
exec "$@"
