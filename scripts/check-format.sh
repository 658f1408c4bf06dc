#!/usr/bin/env bash
# Fails when a C++ source of the repository is not formatted as .clang-format says, naming the files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
unformatted=$(git ls-files -z '*.cpp' '*.h' |
  xargs -0 -P"$(nproc)" -n 20 sh -c 'for f; do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh)
if [ -n "$unformatted" ]; then
  echo "Not formatted (clang-format -i fixes them):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  exit 1
fi
