#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer Kestrin together
# with the device simulator, a DVR of 16 channels on loopback.
#
# The first start adds the simulator to an empty device list as "DEVSIM"
# (its account's password stored sealed, as the programs store it). Log in
# with the program password "pelto", then double-click DEVSIM in the server
# tree. The simulator ends with the viewer.
#
# Environment: KX_BUILD_DIR (default build), KX_DEVSIM_PORT (7000),
# KX_SKIP_DEPS=1 skips the package check, KX_SKIP_BUILD=1 the build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${KX_BUILD_DIR:-build}"
port="${KX_DEVSIM_PORT:-7000}"
account_id=demo
account_pw=devsim16

if [[ "${KX_SKIP_DEPS:-0}" != 1 ]]; then
  bash scripts/install-deps.sh
fi
if [[ "${KX_SKIP_BUILD:-0}" != 1 ]]; then
  gen=()
  if command -v ninja >/dev/null; then gen=(-G Ninja); fi
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j "$(nproc)"
fi
bin="$build/bin"

"$bin/devsim" --address 127.0.0.1 --base-port "$port" --channels 16 --model 8001 \
  --account "$account_id:$account_pw:1" &
devsim_pid=$!
cleanup() {
  kill "$devsim_pid" 2>/dev/null || true
  wait "$devsim_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

"$bin/kx_mkdb" --demo-server "DEVSIM,127.0.0.1,$port,$account_id,$account_pw" "$bin/Manzor.mdb"
"$bin/Kestrin"
