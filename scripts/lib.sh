# Functions for the other scripts. Sourcing this file defines them and
# changes nothing else.

# The packages every build needs.
WORTREG_BUILD_PACKAGES="cmake ninja-build g++ libgtest-dev libicu-dev"

# wortreg_need PACKAGE...: makes sure the Debian packages are installed. As
# root it installs what is missing (a name ending in :i386 first adds the
# i386 architecture, which Debian's 32-bit Wine needs); otherwise it prints
# the install line and fails.
wortreg_need() {
  local p missing="" foreign=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  case "$missing" in *:i386*) foreign=yes ;; esac
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages. Install them with:" >&2
    [ -n "$foreign" ] && echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
    echo "  sudo apt-get install$missing" >&2
    return 1
  fi
  echo "Installing:$missing" >&2
  if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq >&2 &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >&2
}

# wortreg_configure DIR [CMAKE OPTION...]: configures DIR once with Ninja;
# later calls leave it as it is.
wortreg_configure() {
  local dir=$1
  shift
  [ -f "$dir/build.ninja" ] && return 0
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# wortreg_version: the program's version, kept in CMakeLists.txt alone.
wortreg_version() {
  sed -n 's/^project(wortreg VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}
