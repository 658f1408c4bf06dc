#!/usr/bin/env bash
# Fails when the program holds anything of the test script hook: a function the hook's libraries
# define, or the name of the variable that switches the hook on.
# Usage: check-no-test-hook.sh <program> <hook library>...
set -euo pipefail
program=${1:?usage: check-no-test-hook.sh <program> <hook library>...}
shift
[ $# -gt 0 ] || { echo "no hook library given"; exit 2; }
hook_symbols=$(mktemp)
program_symbols=$(mktemp)
trap 'rm -f "$hook_symbols" "$program_symbols"' EXIT
nm --defined-only "$@" 2>/dev/null | awk '$2 == "T" { print $3 }' | sort -u >"$hook_symbols"
[ -s "$hook_symbols" ] || { echo "the hook libraries define no function"; exit 2; }
nm --defined-only "$program" | awk '{ print $3 }' | sort -u >"$program_symbols"
found=$(comm -12 "$hook_symbols" "$program_symbols")
if [ -n "$found" ]; then
  echo "test hook functions in $program:"
  echo "$found" | c++filt | head -20
  exit 1
fi
if grep -q QUENLARK_TEST_SCRIPT "$program"; then
  echo "$program names QUENLARK_TEST_SCRIPT"
  exit 1
fi
echo "no test hook in $program ($(wc -l <"$hook_symbols") hook functions checked)"
