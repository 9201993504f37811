#!/usr/bin/env bash
# Makes the packages (scripts/package.sh) and checks what they ship:
#   - lintian reports no errors for the .debs (amd64 and arm64);
#   - each .deb unpacked into a scratch root holds its files, and the
#     installed wortreg and wortreg-run index the sample text there, from a
#     directory and with names that hold blanks, as the built program does
#     (the arm64 programs under qemu-aarch64, each replaced by a script
#     that starts it so);
#   - the zip holds exactly its files, wortreg.exe is an i686 program;
#   - wortreg.bat, run under Wine from another folder with names that hold
#     blanks, gives the index and exit codes of wortreg.exe itself.
# Where Wine cannot start 32-bit programs (scripts/windows.sh --probe), the
# batch file runs beside the x86-64 build of the same source instead.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need lintian unzip file binutils-mingw-w64-i686 qemu-user

fail() { echo "check_packages: $*" >&2; exit 1; }

scripts/package.sh >/dev/null
version=$(wortreg_version)
zip=dist/wortreg-${version}-win32.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reference: the built program on the sample, in the repository.
wortreg_configure build
ninja -C build wortreg >/dev/null
build/wortreg samples/sample.txt "$work/expected.ndx" </dev/null
mkdir -p "$work/texts with blanks"
cp samples/sample.txt "$work/texts with blanks/my text.txt"

# emulate_programs ROOT: each ARM program under ROOT/usr/bin moves aside
# for a script of its name that starts it under qemu-aarch64.
emulate_programs() {
  local program
  for program in "$1/usr/bin/wortreg" "$1/usr/bin/wortreg-rules"; do
    mv "$program" "$program.aarch64"
    printf '#!/bin/sh\nexec %s %s "$@"\n' "$(command -v qemu-aarch64)" "$program.aarch64" >"$program"
    chmod +x "$program"
  done
}

# check_deb ARCH
check_deb() {
  local arch=$1 deb=dist/wortreg_${version}_$1.deb root=$work/root-$1 f
  lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors for $deb"
  dpkg-deb -f "$deb" Architecture | grep -qx "$arch" || fail "$deb is not for $arch"
  dpkg-deb -x "$deb" "$root"
  for f in usr/bin/wortreg usr/bin/wortreg-run usr/bin/wortreg-rules usr/share/man/man1/wortreg.1.gz \
           usr/share/man/man1/wortreg-run.1.gz usr/share/man/man1/wortreg-rules.1.gz \
           usr/share/wortreg/english.table usr/share/doc/wortreg/README.md \
           usr/share/doc/wortreg/docs/rules.md usr/share/doc/wortreg/docs/platforms.md \
           usr/share/doc/wortreg/copyright usr/share/doc/wortreg/changelog.gz \
           usr/share/wortreg/rules/end.txt usr/share/wortreg/rules/replace.txt \
           usr/share/wortreg/rules/ignore.txt usr/share/wortreg/rules/prereq0.txt; do
    [ -f "$root/$f" ] || fail "$deb lacks /$f"
  done
  diff -r rules "$root/usr/share/wortreg/rules" >/dev/null || fail "$deb: the rule set differs from rules/"
  if [ "$arch" = arm64 ]; then
    file -b "$root/usr/bin/wortreg" | grep -q 'ARM aarch64' || fail "$deb: wortreg is not an ARM program"
    emulate_programs "$root"
  fi

  (cd "$work/texts with blanks" &&
    "$root/usr/bin/wortreg-run" "my text.txt" "my index.ndx" </dev/null) ||
    fail "the installed wortreg-run failed"
  cmp -s "$work/expected.ndx" "$work/texts with blanks/my index.ndx" ||
    fail "the installed wortreg-run wrote another index"
  (cd "$root/usr/share/wortreg" &&
    "$root/usr/bin/wortreg" "$work/texts with blanks/my text.txt" "$work/direct.ndx" </dev/null) ||
    fail "the installed wortreg failed"
  cmp -s "$work/expected.ndx" "$work/direct.ndx" || fail "the installed wortreg wrote another index"

  local out rc=0
  out=$(cd "$work" && "$root/usr/bin/wortreg-run" "only one.txt" </dev/null) || rc=$?
  [ "$rc" = 1 ] || fail "wortreg-run with one name: exit $rc, not 1"
  [ "$out" = "$(build/wortreg "only one.txt" </dev/null)" ] ||
    fail "wortreg-run with one name does not give the program's usage report"
  "$root/usr/bin/wortreg-rules" -r "$root/usr/share/wortreg/rules" check >"$work/check.out" ||
    fail "the installed wortreg-rules check does not prove the installed set: $(cat "$work/check.out")"
  "$root/usr/bin/wortreg-rules" -r "$work/built-rules" build "$root/usr/share/wortreg/english.table" >/dev/null ||
    fail "the installed wortreg-rules cannot build the installed table"
  diff -r "$work/built-rules" "$root/usr/share/wortreg/rules" >/dev/null ||
    fail "the installed table does not build the installed rule set"
  local how=""
  [ "$arch" = arm64 ] && how=" (under qemu-aarch64)"
  echo "package $deb: lintian clean, installed program and wortreg-run index the sample$how, wortreg-rules proves and builds the set"
}

check_zip() {
  local top="wortreg-$version" f
  {
    echo "$top/"; echo "$top/README.txt"; echo "$top/rules/"
    for f in rules/*; do echo "$top/$f"; done
    echo "$top/wortreg.bat"; echo "$top/wortreg.exe"; echo "$top/wortreg-rules.exe"
    echo "$top/english.table"
  } | LC_ALL=C sort >"$work/zip-expected"
  unzip -Z1 "$zip" | LC_ALL=C sort >"$work/zip-listed"
  diff "$work/zip-expected" "$work/zip-listed" || fail "$zip does not hold what it must"
  unzip -q "$zip" -d "$work/zip"
  i686-w64-mingw32-objdump -f "$work/zip/$top/wortreg.exe" | grep -q 'file format pei-i386' ||
    fail "$zip: wortreg.exe is not an i686 program"
  i686-w64-mingw32-objdump -f "$work/zip/$top/wortreg-rules.exe" | grep -q 'file format pei-i386' ||
    fail "$zip: wortreg-rules.exe is not an i686 program"
  grep -q $'\r$' "$work/zip/$top/README.txt" || fail "$zip: README.txt does not end its lines with CR LF"
  echo "package $zip: holds wortreg.exe and wortreg-rules.exe (i686), wortreg.bat, README.txt, the rule set and its table"
}

# run_bat DIR ARG...: runs DIR/wortreg.bat under Wine from the folder with
# blanks; sets $bat_out and $bat_rc.
run_bat() {
  local dir=$1
  shift
  bat_rc=0
  bat_out=$(cd "$work/texts with blanks" && WINEPREFIX=$wine_prefix WINEDEBUG=-all \
    "$loader" cmd /c "$dir/wortreg.bat" "$@" </dev/null) || bat_rc=$?
}

check_bat() {
  local target loader reason dir=$work/zip/wortreg-$version wine_prefix
  { read -r target; read -r loader; read -r reason; } < <(scripts/windows.sh --probe | tail -n 3)
  wine_prefix=$PWD/build-win/wine
  if [ "$target" = x86_64 ]; then
    scripts/windows.sh --build x86_64 >/dev/null
    cp build-win64/wortreg.exe "$dir/wortreg.exe"
    wine_prefix=$PWD/build-win64/wine
    echo "wortreg.bat runs beside the x86-64 build: $reason"
  fi
  (cd "$dir" && WINEPREFIX=$wine_prefix WINEDEBUG=-all \
    "$loader" wortreg.exe "$work/texts with blanks/my text.txt" "$work/exe.ndx" </dev/null) ||
    fail "wortreg.exe failed on the sample"
  run_bat "$dir" "my text.txt" "my index.ndx"
  [ "$bat_rc" = 0 ] || fail "wortreg.bat on the sample: exit $bat_rc"
  cmp -s "$work/exe.ndx" "$work/texts with blanks/my index.ndx" ||
    fail "wortreg.bat wrote another index than wortreg.exe"
  run_bat "$dir" "" "my text.txt" "second index.ndx"
  [ "$bat_rc" = 0 ] && cmp -s "$work/exe.ndx" "$work/texts with blanks/second index.ndx" ||
    fail "wortreg.bat with an empty first argument: exit $bat_rc or another index"
  run_bat "$dir" "my text.txt"
  [ "$bat_rc" = 1 ] || fail "wortreg.bat with one name: exit $bat_rc, not 1"
  case $bat_out in
    "Fataler Fehler bei der Initialisierung:"*"wortreg.bat"*) ;;
    *) fail "wortreg.bat with one name does not give the program's usage report" ;;
  esac
  run_bat "$dir" "no such text.txt" "x.ndx"
  [ "$bat_rc" = 1 ] || fail "wortreg.bat with a missing text: exit $bat_rc, not 1"
  echo "wortreg.bat under Wine: names with blanks, an empty argument, usage report and exit codes as wortreg.exe"
}

check_deb amd64
check_deb arm64
check_zip
check_bat
