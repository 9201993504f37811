#!/usr/bin/env bash
# Builds everything and runs every test, in named stages:
#   quick      the loop while changing the code, not part of the full run:
#              the program and the unit tests built, the unit tests and the
#              end-to-end tests not labelled slow run (well under a minute
#              after a small change)
#   native     the order of the source's rooms, the unit and end-to-end
#              tests (the unit tests also under several locales, which must
#              not change their outcome)
#   sanitized  the same tests built with AddressSanitizer and UBSan
#   threads    the unit tests and the program's end-to-end tests built with
#              clang and ThreadSanitizer; clang's thread-safety analysis
#              makes a lock not held where the code says it is an error
#   portable   the program built with its portable paths instead of the
#              SSE2 ones (WORTREG_PORTABLE): the unit tests, the end-to-end
#              suite against it, and its indexes held against the SSE2
#              build's (scripts/same_indexes.sh)
#   fuzz       each fuzz target for WORTREG_FUZZ_SECONDS (default 20), then
#              those that take the portable paths, built with them, for
#              half as long
#   windows    the Windows program built with mingw-w64 and tested under
#              Wine (scripts/windows.sh says which target and why), and
#              its indexes held against the Linux build's
#   arm64      the Linux program built for 64-bit ARM and tested under
#              qemu-aarch64 (scripts/arm64.sh), its indexes held against
#              the x86-64 build's
#   packages   the .debs (amd64, arm64) and the Windows zip made and checked
#
#   scripts/test.sh              every stage, in this order
#   scripts/test.sh STAGE...     the named stages only, in the order above
#   scripts/test.sh quick        the quick loop
#
# A failing stage stops the command and is named. The counts come from the
# runners' own results (JUnit and GoogleTest XML in build/results/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

all_stages="native sanitized threads portable fuzz windows arm64 packages"
for s in "$@"; do
  case " quick $all_stages " in
    *" $s "*) ;;
    *) echo "test.sh: no stage \"$s\"; the stages are: quick $all_stages" >&2; exit 64 ;;
  esac
done
chosen=" ${*:-$all_stages} "
wanted() { [[ $chosen == *" $1 "* ]]; }

wortreg_need $WORTREG_BUILD_PACKAGES strace acl btrfs-progs e2fsprogs util-linux

stage=setup
trap 'rc=$?; [ "$rc" = 0 ] || echo "test.sh: FAILED in stage $stage (exit $rc)" >&2' EXIT
timings=()
summary=()
begin() {
  [ "$stage" = setup ] || timings+=("$stage $((SECONDS - stage_start)) s")
  stage=$1
  stage_start=$SECONDS
  echo "=== stage $stage"
}
stage_start=$SECONDS

results=$PWD/build/results
mkdir -p build
rm -rf "$results"
mkdir -p "$results"

# attribute NAME FILE: the value of NAME in the XML's first element that has
# it (the totals of a GoogleTest or CTest JUnit file).
attribute() {
  local v
  v=$(grep -o -m 1 "[[:space:]]$1=\"[0-9]*\"" "$2" | grep -o '[0-9][0-9]*') || v=0
  echo "$v"
}
# Sums every result file: tests, failures, skipped.
tally() {
  local f tests=0 failed=0 skipped=0
  for f in "$results"/*.xml; do
    [ -e "$f" ] || continue
    tests=$((tests + $(attribute tests "$f")))
    failed=$((failed + $(attribute failures "$f") + $(attribute errors "$f")))
    # GoogleTest marks skipped cases one by one; CTest's JUnit counts them.
    if grep -q '<testsuites' "$f"; then
      skipped=$((skipped + $(grep -c 'result="skipped"' "$f" || true)))
    else
      skipped=$((skipped + $(attribute skipped "$f")))
    fi
  done
  echo "$tests $failed $skipped"
}

# run_ctest DIR NAME: the suite of a build directory.
run_ctest() {  # run_ctest DIR NAME [CTEST OPTION...]
  local dir=$1 name=$2
  shift 2
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" --output-junit "$results/$name.xml" "$@")
}

# What the suites run: the two test programs, which bring the programs
# and those with faults (the native stage builds every tool besides).
suites="wortreg_unit_tests wortreg_e2e_tests"

# Each stage builds what it needs, so any of them can run alone.
stage_quick() {
  scripts/check_rooms.sh
  wortreg_configure build
  ninja -C build $suites
  run_ctest build quick -LE slow
}

stage_native() {
  scripts/check_rooms.sh
  wortreg_configure build
  ninja -C build
  run_ctest build native
  # The scanner's tests run both classifications; the wide one is AVX2's
  # only where the processor has it.
  if wortreg_has_avx2; then
    summary+=("scanner classifications tested: AVX2 (32 bytes at a time) and SSE2 (16)")
  else
    summary+=("scanner classifications tested: SSE2 (16 bytes at a time) only: this processor has no AVX2")
  fi
  # The English gold standard is made again from Debian's data, byte for byte.
  wortreg_need wordnet-base wamerican python3
  /usr/bin/python3 tools/english_groups.py build/english.groups
  cmp tables/english.groups build/english.groups
  echo "gold standard: tables/english.groups made again from wordnet-base and wamerican, byte-identical"
  # The locales side by side.
  local locale pid pids=() rc=0
  for locale in de_DE.UTF-8 sv_SE.UTF-8 tr_TR.UTF-8; do
    LC_ALL=$locale LANG=$locale build/wortreg_unit_tests --gtest_brief=1 \
      --gtest_output="xml:$results/native_unit_$locale.xml" >"$results/native_unit_$locale.log" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  cat "$results"/native_unit_*.log
  return $rc
}

stage_sanitized() {
  wortreg_configure build-asan $WORTREG_BATCHES -DWORTREG_SANITIZE=ON
  ninja -C build-asan $suites
  run_ctest build-asan sanitized
}

stage_threads() {
  # Built with clang, whose analysis checks the locking the code states.
  wortreg_need clang libclang-rt-14-dev
  wortreg_configure build-tsan $WORTREG_BATCHES -DWORTREG_TSAN=ON -DCMAKE_CXX_COMPILER=clang++
  ninja -C build-tsan $suites
  # Without the two tests of gigabytes, which take minutes under it, and
  # without those of the endless search of check, which runs on one thread
  # (the other stages run them).
  run_ctest build-tsan threads \
    -E 'LimitsTest\.(FourGibibytes|AWordOfAHundredMegabytes)|TerminationTest\.|WorkbenchTest\.Check|BoundedRulesTest\.CheckDecides'
}

stage_portable() {
  wortreg_configure build
  ninja -C build wortreg_e2e_tests
  wortreg_configure build-portable $WORTREG_BATCHES -DWORTREG_PORTABLE=ON
  ninja -C build-portable wortreg wortreg-rules wortreg_unit_tests wortreg_with_faults wortreg_rules_with_faults
  wortreg_sharded "$results/portable_unit" build-portable/wortreg_unit_tests
  WORTREG_E2E_PROGRAM=$PWD/build-portable/wortreg WORTREG_E2E_RULES_PROGRAM=$PWD/build-portable/wortreg-rules \
    WORTREG_E2E_FAULTY_PROGRAM=$PWD/build-portable/faulty/wortreg \
    WORTREG_E2E_FAULTY_RULES_PROGRAM=$PWD/build-portable/faulty/wortreg-rules \
    wortreg_sharded "$results/portable_e2e" build/wortreg_e2e_tests
  scripts/same_indexes.sh build-portable/wortreg | tee "$results/portable_indexes.log"
  summary+=("portable paths: $(tail -n 1 "$results/portable_indexes.log") to the SSE2 build")
}

stage_fuzz() {
  local seconds=${WORTREG_FUZZ_SECONDS:-20}
  { scripts/fuzz.sh "$seconds"
    scripts/fuzz.sh $(( (seconds + 1) / 2 )) portable | sed 's/^fuzz_/portable fuzz_/'
  } | tee "$results/fuzz.log"
  summary+=("fuzz targets run without failure: $(grep -c ': [0-9]* executions in .*, no failure$' "$results/fuzz.log" || true)")
}

stage_windows() {
  WORTREG_RESULTS=$results scripts/windows.sh | tee "$results/windows.log"
  summary+=("$(grep -m 1 '^Windows target tested:' "$results/windows.log")")
  summary+=("$(grep -m 1 '^Windows paths tested:' "$results/windows.log")")
  summary+=("$(grep -m 1 '^differential:' "$results/windows.log")")
}

stage_arm64() {
  WORTREG_RESULTS=$results scripts/arm64.sh | tee "$results/arm64.log"
  summary+=("$(grep -m 1 '^arm64 (' "$results/arm64.log")")
}

stage_packages() {
  scripts/check_packages.sh
}

for s in quick $all_stages; do
  wanted "$s" || continue
  begin "$s"
  "stage_$s"
done

begin summary
echo "stages run: ${*:-$all_stages}"
echo "time per stage: $(IFS=,; echo "${timings[*]}" | sed 's/,/, /g')"
read -r tests failed skipped < <(tally)
[ ${#summary[@]} = 0 ] || printf '%s\n' "${summary[@]}"
echo "total: $((tests - failed - skipped)) passed, $failed failed, $skipped skipped ($tests tests)"
[ "$failed" = 0 ]
