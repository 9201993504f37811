# Functions for the other scripts. Sourcing this file defines them and
# changes nothing else.

# The packages every build needs.
WORTREG_BUILD_PACKAGES="cmake ninja-build g++ libgtest-dev libicu-dev"

# wortreg_need PACKAGE...: makes sure the Debian packages are installed. As
# root it installs what is missing (a name ending in :ARCH first adds that
# architecture: i386 for Debian's 32-bit Wine, arm64 for the ARM build's
# libraries); otherwise it prints the install line and fails.
wortreg_need() {
  local p a missing="" foreign=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  for p in $missing; do
    case "$p" in *:*) foreign="$foreign ${p##*:}" ;; esac
  done
  foreign=$(printf '%s\n' $foreign | sort -u | tr '\n' ' ')
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages. Install them with:" >&2
    for a in $foreign; do echo "  sudo dpkg --add-architecture $a && sudo apt-get update" >&2; done
    echo "  sudo apt-get install$missing" >&2
    return 1
  fi
  echo "Installing:$missing" >&2
  for a in $foreign; do
    dpkg --print-foreign-architectures | grep -qx "$a" || dpkg --add-architecture "$a"
  done
  apt-get update -qq >&2 &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >&2
}

# wortreg_configured DIR SETTINGS: whether DIR was configured with exactly
# SETTINGS. A directory configured otherwise loses its cache, so that an
# option left out is not kept from before; its objects stay, and Ninja
# rebuilds what the new settings change.
wortreg_configured() {
  local dir=$1 settings=$2
  [ -f "$dir/build.ninja" ] && [ "$(cat "$dir/wortreg-settings" 2>/dev/null)" = "settings: $settings" ] &&
    return 0
  rm -f "$dir/CMakeCache.txt" "$dir/wortreg-settings"
  return 1
}

# Every build but build/ compiles the program's sources in batches (CMake's
# unity build, as every build does the tests'), which takes some 40% less
# time. build/, where a change is made and tried, compiles each of the
# program's files alone: a change rebuilds one file, and a file that lacks
# an include fails there.
WORTREG_BATCHES=-DCMAKE_UNITY_BUILD=ON

# wortreg_configure DIR [CMAKE OPTION...]: configures DIR with Ninja, again
# only when the options differ from the last time.
wortreg_configure() {
  local dir=$1
  shift
  wortreg_configured "$dir" "$*" && return 0
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  printf 'settings: %s\n' "$*" >"$dir/wortreg-settings"
}

# wortreg_configure_release DIR ARCH [CMAKE OPTION...]: configures DIR as
# the packages are built: Release, with Debian's hardening flags for the
# Debian architecture ARCH (amd64, or arm64 cross-built), installing to /usr;
# again only when the options or the flags differ from the last time.
wortreg_configure_release() {
  local dir=$1 arch=$2 toolchain=() cxxflags ldflags
  shift 2
  flags() { dpkg-architecture -a"$arch" -c dpkg-buildflags --get "$1" 2>/dev/null; }
  cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
  ldflags=$(flags LDFLAGS)
  wortreg_configured "$dir" "$arch $WORTREG_BATCHES $* $cxxflags $ldflags" && return 0
  [ "$arch" = arm64 ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
  CXXFLAGS=$cxxflags LDFLAGS=$ldflags \
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    "$WORTREG_BATCHES" "${toolchain[@]}" "$@" >/dev/null
  printf 'settings: %s\n' "$arch $WORTREG_BATCHES $* $cxxflags $ldflags" >"$dir/wortreg-settings"
}

# wortreg_version: the program's version, kept in CMakeLists.txt alone.
wortreg_version() {
  sed -n 's/^project(wortreg VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# wortreg_has_avx2: whether this processor has AVX2, whose path the scanner
# takes where it can (its tests then run it beside the 16-byte one).
wortreg_has_avx2() {
  grep -qw avx2 /proc/cpuinfo
}

# wortreg_differential_texts DIR: makes, once, the texts that builds of the
# program are held against each other with: english.txt, a slice of real
# English (the King James Bible and the WordNet 3 data files, 26 MB), and
# apostrophes.txt, dense in words apart only by apostrophes and case.
# REQUIRES: build/random_words is built.
wortreg_differential_texts() {
  local data=$1
  wortreg_need bible-kjv wordnet-base
  mkdir -p "$data"
  if [ ! -s "$data/english.txt" ]; then
    { bible -f 'Gen1:1-Rev22:21'
      cat /usr/share/wordnet/data.adj /usr/share/wordnet/data.adv \
          /usr/share/wordnet/data.noun /usr/share/wordnet/data.verb; } >"$data/english.tmp"
    mv "$data/english.tmp" "$data/english.txt"
  fi
  [ -s "$data/apostrophes.txt" ] || build/random_words 600000 14 >"$data/apostrophes.txt"
}

# wortreg_sharded [--drive D:] XML_PREFIX PROGRAM [OPTION...]: runs a
# GoogleTest program as one shard per processor at a time, shard N writing
# XML_PREFIX-N.xml (named on drive D: for a Windows program under Wine);
# prints the shards' output in turn and fails when one fails.
wortreg_sharded() {
  local drive=
  [ "$1" = --drive ] && { drive=$2; shift 2; }
  local prefix=$1 shards i rc=0 pids=()
  shift
  shards=$(nproc)
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$@" --gtest_brief=1 \
      --gtest_output="xml:$drive$prefix-$i.xml" >"$prefix-$i.log" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || rc=1
    cat "$prefix-$i.log"
  done
  return $rc
}

# wortreg_run_both DIR LOCALE TEXT OTHER_TEXT OTHER...: build/wortreg indexes
# TEXT and the command OTHER... indexes OTHER_TEXT (the same file, as that
# program names it), each in DIR, which holds rules/, under LOCALE (none: no
# locale set). Prints nothing and succeeds when the indexes and the exit
# codes are the same; otherwise prints how they differ and fails.
# REQUIRES: the current directory is the source tree's top.
wortreg_run_both() {
  local dir=$1 locale=$2 text=$3 other_text=$4 program=$PWD/build/wortreg ours theirs
  local env=(env -u LC_ALL -u LC_COLLATE -u LANG)
  shift 4
  [ "$locale" != none ] && env+=(LC_ALL="$locale" LANG="$locale")
  rm -f "$dir/reference.ndx" "$dir/other.ndx"
  set +e
  (cd "$dir" && "${env[@]}" "$program" "$text" reference.ndx </dev/null >/dev/null 2>&1)
  ours=$?
  (cd "$dir" && "${env[@]}" WINEDEBUG=-all "$@" "$other_text" other.ndx </dev/null >/dev/null 2>&1)
  theirs=$?
  set -e
  if [ "$ours" != "$theirs" ] || ! cmp -s "$dir/reference.ndx" "$dir/other.ndx"; then
    echo "differs: $(basename "$text"), $(basename "$dir") rules, locale $locale (exit $ours / $theirs)"
    diff "$dir/reference.ndx" "$dir/other.ndx" | head -n 10 | cat -v
    return 1
  fi
}

# wortreg_compare_in DIR RULES LOCALE TEXT OTHER_TEXT OTHER...: wortreg_run_both
# in DIR, made afresh with a copy of the rule directory RULES, started in the
# background once fewer comparisons run than there are processors. Its
# outcome (same or differs) goes to DIR/outcome, what differs to DIR/report.
wortreg_compare_in() {
  local dir=$1 rules=$2
  shift 2
  rm -rf "$dir" && mkdir -p "$dir" && cp -r "$rules" "$dir/rules"
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
  { if wortreg_run_both "$dir" "$@"; then echo same >"$dir/outcome"; else echo differs >"$dir/outcome"; fi
  } >"$dir/report" 2>&1 &
}

# wortreg_compared RUNS: waits for every comparison started, prints the
# reports of those under RUNS and sets compared_same and compared_all.
wortreg_compared() {
  wait
  cat "$1"/*/report
  compared_same=$(cat "$1"/*/outcome | grep -c '^same$' || true)
  compared_all=$(find "$1" -mindepth 1 -maxdepth 1 -type d | wc -l)
}
