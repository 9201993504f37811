#!/usr/bin/env bash
# Builds everything and runs every test: the unit and end-to-end tests,
# then the same tests built with AddressSanitizer and UBSan, then each fuzz
# target for WORTREG_FUZZ_SECONDS (default 60), then the Windows program
# built with mingw-w64 and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

# Runs the tests of a build directory; adds their count to $passed.
passed=0
run_suite() {
  local log
  log=$(mktemp)
  (cd "$1" && ctest --output-on-failure -j"$(nproc)") | tee "$log"
  passed=$((passed + $(grep -o 'out of [0-9]*' "$log" | grep -o '[0-9]*$')))
  rm -f "$log"
}

wortreg_configure
ninja -C build
run_suite build

if [ ! -f build-asan/build.ninja ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORTREG_SANITIZE=ON >/dev/null
fi
ninja -C build-asan
run_suite build-asan

scripts/fuzz.sh "${WORTREG_FUZZ_SECONDS:-60}"
passed=$((passed + 4))

log=$(mktemp)
scripts/windows.sh | tee "$log"
for n in $(grep -o '^\[  PASSED  \] [0-9]*' "$log" | grep -o '[0-9]*$'); do passed=$((passed + n)); done
rm -f "$log"
echo "total: $passed passed, 0 failed"
