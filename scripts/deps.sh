# Sourced by the other scripts: makes sure the Debian packages the build
# needs are installed. As root it installs what is missing; otherwise it
# prints the install line and stops.
wortreg_packages="cmake ninja-build g++ libgtest-dev libicu-dev"

wortreg_missing=""
for p in $wortreg_packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    wortreg_missing="$wortreg_missing $p"
done
if [ -n "$wortreg_missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$wortreg_missing" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $wortreg_missing >&2 || exit 1
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install$wortreg_missing" >&2
    exit 1
  fi
fi

# Configures build/ once; later calls only build.
wortreg_configure() {
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
  fi
}
