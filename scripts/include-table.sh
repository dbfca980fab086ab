#!/usr/bin/env bash
# Prints which top folder includes which, as "from -> to: count", counting
# quoted includes spelled from the source root ("common/db/CDaoDatabase.h")
# in tracked C++ files. `include-table.sh <commit>` reads that commit's tree
# instead of the working tree.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
rev="${1:-}"
tops="$(git ls-tree -d --name-only "${rev:-HEAD}" | tr '\n' '|')"
tops="${tops%|}"
if [ -n "$rev" ]; then
  git grep -n -E '^\s*#\s*include\s+"' "$rev" -- '*.cpp' '*.h' | sed "s/^$rev://"
else
  git grep -n -E '^\s*#\s*include\s+"' -- '*.cpp' '*.h'
fi |
  sed -n -E "s#^([^/:]+)/[^:]*:[0-9]+:\s*\#\s*include\s+\"($tops)/.*#\1 \2#p" |
  awk '$1 != $2 { n[$1 " -> " $2]++ } END { for (k in n) printf "%-24s %5d\n", k, n[k] }' |
  sort
