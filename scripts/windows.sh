#!/usr/bin/env bash
# Builds wortreg.exe, the 32-bit Windows console program, from the same
# source with mingw-w64 in build-win/ (warnings are errors), and tests it
# under Wine: the unit tests that hold on both platforms, the end-to-end
# suite of the Linux build run against the Windows program, and the indexes
# of both builds side by side (scripts/differential.sh).
#
# Where this machine's kernel runs no 32-bit programs, Wine's 32-bit loader
# cannot start wortreg.exe. The i686 program is still built; the same source
# is then also built for x86-64 Windows in build-win64/ and the same suites
# run against that under Wine's 64-bit loader. One line of the output says
# which target was tested and why.
#
#   scripts/windows.sh            build and test
#   scripts/windows.sh --build    build the programs only: build-win/wortreg.exe
#                                 and wortreg-rules.exe
#   scripts/windows.sh --build x86_64
#                                 and those of build-win64/ too
#   scripts/windows.sh --probe    print the target that would be tested
#                                 (its loader, and why), building nothing
#
# WORTREG_RESULTS, when set, names a directory for the suites' XML results.
# The suites run as one shard per processor, under one Wine server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

# build_windows DIR TOOLCHAIN [TARGET...]: configures (again when the options
# change) and builds the targets, by default all of them.
build_windows() {
  local dir=$1 toolchain=$2
  shift 2
  wortreg_configure "$dir" $WORTREG_BATCHES -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DWORTREG_WERROR=ON
  ninja -C "$dir" "$@"
}

# The 64-bit loader itself: the `wine` wrapper takes the 32-bit one whenever
# it is installed, even where it cannot run.
wine64_loader() {
  local l
  for l in /usr/lib/wine/wine64 /usr/bin/wine64; do
    [ -x "$l" ] && { echo "$l"; return 0; }
  done
  echo "no 64-bit Wine loader found (package wine64)" >&2
  return 1
}

# Whether this machine's kernel runs 32-bit x86 programs at all: a 96-byte
# i386 program that exits with 42. Prints why not when it does not.
kernel_runs_32bit() {
  local elf=build-win/probe/elf32 out rc
  mkdir -p build-win/probe
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' >"$elf"
  chmod +x "$elf"
  set +e
  out=$("$elf" 2>&1)
  rc=$?
  set -e
  [ "$rc" = 42 ] && return 0
  echo "a 96-byte i386 program: exit $rc${out:+, \"$(printf '%s\n' "$out" | head -n 1)\"}"
  return 1
}

# Decides once which Windows target runs here and installs its Wine: where
# the kernel runs 32-bit programs, by starting a tiny i686 program under
# `wine` (which needs Debian's i386 architecture for wine32); elsewhere the
# 64-bit loader alone, and the machine's package architectures stay as they
# are. Writes build-win/wine-target: the target, the loader, the reason.
probe_target() {
  local probe=build-win/probe out rc why
  [ -s build-win/wine-target ] && return 0
  mkdir -p "$probe"
  if ! why=$(kernel_runs_32bit); then
    wortreg_need g++-mingw-w64-x86-64 wine64
    printf 'x86_64\n%s\nthis machine'"'"'s kernel runs no 32-bit programs (%s)\n' \
      "$(wine64_loader)" "$why" >build-win/wine-target
    return 0
  fi
  wortreg_need g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
  printf 'int main(void) { return 42; }\n' >"$probe/probe.c"
  i686-w64-mingw32-gcc "$probe/probe.c" -o "$probe/probe.exe"
  set +e
  out=$(WINEPREFIX=$PWD/build-win/wine WINEDEBUG=-all timeout 300 wine "$probe/probe.exe" 2>&1)
  rc=$?
  set -e
  if [ "$rc" = 42 ]; then
    printf 'i686\n/usr/bin/wine\n32-bit Windows programs run here\n' >build-win/wine-target
  else
    out=$(printf '%s\n' "$out" | grep -v '^[[:space:]]*$' | head -n 1)
    printf 'x86_64\n%s\nthis machine runs no 32-bit Windows programs (a tiny i686 program under wine: exit %s%s)\n' \
      "$(wine64_loader)" "$rc" "${out:+, \"$out\"}" >build-win/wine-target
  fi
}

# Debian's wineserver wrapper starts the server with no persistence: it exits
# the moment its last program ends, and a program the suite starts in that
# moment fails with "wine client error: ... Connection reset by peer". One
# server kept for the whole run serves every program; it stops at the end,
# before the build directory holding its prefix can go.
wine_server() {
  local s
  for s in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver32; do
    [ -x "$s" ] && { echo "$s"; return 0; }
  done
  command -v wineserver
}
start_wine_server() {
  "$(wine_server)" -k >/dev/null 2>&1 || true
  "$(wine_server)" -p
}
stop_wine_server() {
  "$(wine_server)" -k >/dev/null 2>&1 || true
  "$(wine_server)" -w >/dev/null 2>&1 || true
}

if [ "${1:-}" = "--probe" ]; then
  probe_target
  cat build-win/wine-target
  exit 0
fi

wortreg_need $WORTREG_BUILD_PACKAGES g++-mingw-w64-i686
if [ "${1:-}" = "--build" ]; then
  build_windows build-win cmake/mingw-i686.cmake wortreg wortreg-rules
  [ "${2:-i686}" = i686 ] && exit 0
  wortreg_need g++-mingw-w64-x86-64
  build_windows build-win64 cmake/mingw-x86_64.cmake wortreg wortreg-rules
  exit 0
fi

probe_target
{ read -r target; read -r loader; read -r reason; } <build-win/wine-target

dir=build-win
if [ "$target" = x86_64 ]; then
  # The i686 build is then what ships, not what is tested: its programs
  # alone, still with warnings as errors.
  build_windows build-win cmake/mingw-i686.cmake wortreg wortreg-rules
  dir=build-win64
  build_windows "$dir" cmake/mingw-x86_64.cmake
else
  build_windows build-win cmake/mingw-i686.cmake
fi
echo "Windows target tested: $target ($dir/wortreg.exe under $loader): $reason"
# The shipped i686 program is built with SSE2 (cmake/mingw-i686.cmake): it
# runs the vector paths, as both Windows builds do, and its scanner AVX2's
# where the processor has them (the scanner's tests run both).
if wortreg_has_avx2; then
  echo "Windows paths tested: SSE2 and the scanner's AVX2, the paths the shipped i686 wortreg.exe runs here"
else
  echo "Windows paths tested: SSE2, the paths the shipped i686 wortreg.exe runs (this processor has no AVX2)"
fi

export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all
"$loader" wineboot --init >/dev/null 2>&1 || true  # Makes the prefix the server needs.
start_wine_server
trap stop_wine_server EXIT
results=${WORTREG_RESULTS:-$PWD/$dir/results}
mkdir -p "$results"
# A Windows program reads a path from / as one on its current drive: Z: is /.
wortreg_sharded --drive Z: "$results/windows_unit" "$loader" "$dir/wortreg_unit_tests.exe"

wortreg_configure build
ninja -C build wortreg_e2e_tests
WORTREG_E2E_WINE=$loader WORTREG_E2E_WINDOWS_EXE=$PWD/$dir/wortreg.exe \
  WORTREG_E2E_WINDOWS_RULES_EXE=$PWD/$dir/wortreg-rules.exe \
  WORTREG_E2E_HOLD_OPEN=$PWD/$dir/hold_open.exe WORTREG_E2E_PLAIN_CREATE=$PWD/$dir/plain_create.exe \
  wortreg_sharded "$results/windows_e2e" build/wortreg_e2e_tests

# The same indexes from the same texts on both platforms.
scripts/differential.sh "$loader" "$PWD/$dir/wortreg.exe"
