#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
gen=()
if command -v ninja >/dev/null; then gen=(-G Ninja); fi
cmake -S . -B build "${gen[@]}" -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
# Until the viewer exists, the main job is the device simulator serving its
# fixture channels on loopback.
exec build/bin/devsim --address 127.0.0.1 "$@"
