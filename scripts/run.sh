#!/usr/bin/env bash
# Builds the program (with the resources and plug-ins it loads from its folder) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The program as shipped: without the test script hook.
cmake -S "$root" -B "$root/build" -DQUENLARK_BUILD_TESTS=OFF -DQUENLARK_TEST_HOOK=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target Quenlark
exec "$root/build/program/Quenlark" "$@"
