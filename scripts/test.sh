#!/usr/bin/env bash
# Builds everything and runs every test. QUENLARK_SANITIZE=ON builds and runs under ASan+UBSan
# in a build tree of its own; QUENLARK_WERROR=ON makes every compiler warning an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

sanitize=${QUENLARK_SANITIZE:-OFF}
werror=${QUENLARK_WERROR:-OFF}
build="$root/build"
[ "$sanitize" = "ON" ] && build="$root/build-asan"

cmake -S "$root" -B "$build" -DQUENLARK_SANITIZE="$sanitize" -DQUENLARK_WERROR="$werror" -DQUENLARK_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The desktop libraries' process-lifetime allocations (tests/lsan.supp names only those).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
cd "$build"
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600
