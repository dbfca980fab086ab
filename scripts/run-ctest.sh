#!/usr/bin/env bash
# Runs the whole suite of one build folder (default build-asan) with the given
# number of parallel tests; the exit code is non-zero when a test failed, or
# when anything in the user's profile folders appeared, changed or went away
# while it ran (the tests get a home of their own; see kx_test). Meant to run
# inside the private namespace of in-netns.sh.
set -uo pipefail
build="${1:-build-asan}"
jobs="${2:-$(nproc)}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
HOME="${HOME:-$(cd ~ && pwd)}"

# The profile folders of the user running the suite. A clone inside one of
# them is left out: its build folders hold the tests' own home.
profile_dirs=()
for d in "$HOME/.config" "$HOME/.local" "$HOME/.cache" \
  "${XDG_CONFIG_HOME:-}" "${XDG_DATA_HOME:-}" "${XDG_CACHE_HOME:-}" \
  "$HOME/Pictures" "$HOME/Videos" "$HOME/Documents" "$HOME/Desktop" "$HOME/Downloads"; do
  if [ -n "$d" ] && [ -d "$d" ]; then profile_dirs+=("$d"); fi
done

# One line per entry: its path, a tab, and for files their size and
# modification time. The home folder's own entries are listed too, so a new
# top-level file or folder shows.
profile_listing() {
  {
    find "$HOME" -mindepth 1 -maxdepth 1 \( -type d -printf '%p/\t\n' -o -printf '%p\t%s %T@\n' \)
    if [ ${#profile_dirs[@]} -gt 0 ]; then
      find "${profile_dirs[@]}" -path "$root" -prune -o \
        \( -type d -printf '%p/\t\n' -o -printf '%p\t%s %T@\n' \)
    fi
  } 2>/dev/null | LC_ALL=C sort -u
}

before="$(profile_listing)"

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=1

# Profile folders that did not exist before are looked at now.
for d in "$HOME/.config" "$HOME/.local" "$HOME/.cache" "$HOME/Pictures" "$HOME/Videos" \
  "$HOME/Documents" "$HOME/Desktop" "$HOME/Downloads"; do
  if [ -d "$d" ] && [[ " ${profile_dirs[*]} " != *" $d "* ]]; then profile_dirs+=("$d"); fi
done
changes="$(awk -F'\t' '
  $0 == "" { next }
  NR == FNR { was[$1] = $2; next }
  !($1 in was) { print "  appeared: " $1; next }
  was[$1] != $2 { print "  changed:  " $1 }
  { delete was[$1] }
  END { for (p in was) print "  removed:  " p }
' <(printf '%s\n' "$before") <(profile_listing) | LC_ALL=C sort -k2)"
if [ -n "$changes" ]; then
  echo "== the tests touched the user's profile under $HOME:"
  printf '%s\n' "$changes"
  status=1
fi
exit "$status"
