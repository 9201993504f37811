#!/usr/bin/env bash
# Builds the Linux program for 64-bit ARM (cmake/aarch64-linux-gnu.cmake) in
# build-arm64/, as its package is built, and tests it under qemu-aarch64, called directly: the unit
# tests built for ARM, the end-to-end suite of the x86-64 build run against
# the ARM programs (without its two cases of gigabytes, which take minutes
# under the emulator, the case of a small address-space limit, which the
# emulator itself needs more than, and the proof of the shipped rule set,
# which the packages stage makes with the installed ARM wortreg-rules), and
# the indexes of the texts of
# scripts/same_indexes.sh held against the x86-64 build's. ARM processors
# have no SSE2: the program runs its portable paths there.
#
#   scripts/arm64.sh            build and test
#   scripts/arm64.sh --build    build only: build-arm64/wortreg
#
# WORTREG_RESULTS, when set, names a directory for the suites' XML results.
# The last line counts the tests and the indexes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES dpkg-dev g++-aarch64-linux-gnu libicu-dev:arm64 libgtest-dev:arm64 qemu-user
emulator=$(command -v qemu-aarch64)

# Built as the arm64 package is (scripts/package.sh takes its programs from
# here): the programs tested are the programs shipped.
wortreg_configure_release build-arm64 arm64 -DWORTREG_WERROR=ON
ninja -C build-arm64 wortreg wortreg-rules wortreg_unit_tests wortreg_with_faults wortreg_rules_with_faults
[ "${1:-}" = --build ] && exit 0

# The e2e suite starts the programs through these: no binfmt needed.
emulated=$PWD/build-arm64/emulated
mkdir -p "$emulated"
for program in wortreg wortreg-rules faulty/wortreg faulty/wortreg-rules; do
  script=$emulated/$(echo "$program" | tr / -)
  printf '#!/bin/sh\nexec %s %s "$@"\n' "$emulator" "$PWD/build-arm64/$program" >"$script"
  chmod +x "$script"
done

results=${WORTREG_RESULTS:-$PWD/build-arm64/results}
mkdir -p "$results"
wortreg_sharded "$results/arm64_unit" "$emulator" build-arm64/wortreg_unit_tests

wortreg_configure build
ninja -C build wortreg_e2e_tests
WORTREG_E2E_EMULATED=1 WORTREG_E2E_PROGRAM=$emulated/wortreg \
  WORTREG_E2E_RULES_PROGRAM=$emulated/wortreg-rules WORTREG_E2E_FAULTY_PROGRAM=$emulated/faulty-wortreg \
  WORTREG_E2E_FAULTY_RULES_PROGRAM=$emulated/faulty-wortreg-rules \
  wortreg_sharded "$results/arm64_e2e" build/wortreg_e2e_tests \
  --gtest_filter='-LimitsTest.FourGibibytesThroughAFifoInFlatMemory:LimitsTest.AWordOfAHundredMegabytes:WorkbenchTest.CheckProvesTheShippedSetEndlessFree:BoundedRulesTest.CheckDecidesWithinItsBound'

scripts/same_indexes.sh build-arm64/wortreg "$emulator" | tee "$results/arm64_indexes.log"
same=$(tail -n 1 "$results/arm64_indexes.log")
count() { grep -o -m 1 "[[:space:]]$1=\"[0-9]*\"" "$2" | grep -o '[0-9][0-9]*'; }
tests=0 failed=0 skipped=0
for f in "$results"/arm64_*.xml; do
  tests=$((tests + $(count tests "$f")))
  failed=$((failed + $(count failures "$f") + $(count errors "$f")))
  skipped=$((skipped + $(grep -c 'result="skipped"' "$f" || true)))
done
echo "arm64 ($(basename "$emulator")): $((tests - failed - skipped)) passed, $failed failed; $same to amd64"
