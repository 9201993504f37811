#!/usr/bin/env bash
# Makes the release packages in dist/, the version taken from CMakeLists.txt:
#   wortreg_<version>_amd64.deb   /usr/bin/wortreg, wortreg-rules and wortreg-run, their man
#                                 pages, the English rule set under
#                                 /usr/share/wortreg/rules, README, docs/ and
#                                 copyright under /usr/share/doc/wortreg
#   wortreg_<version>_arm64.deb   the same for 64-bit ARM, cross-built
#                                 (cmake/aarch64-linux-gnu.cmake) in
#                                 build-arm64/, which scripts/arm64.sh tests
#   wortreg-<version>-win32.zip   wortreg-<version>\ with wortreg.exe and
#                                 wortreg-rules.exe (i686), wortreg.bat,
#                                 rules\, the English table and README.txt
# scripts/check_packages.sh tests what this makes.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES dpkg-dev zip g++-mingw-w64-i686 \
  g++-aarch64-linux-gnu libicu-dev:arm64 qemu-user

version=$(wortreg_version)
# Dates in the packages are the last commit's, so that a rebuild gives the
# same files.
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
mkdir -p dist

# build_linux ARCH: the Linux program for a Debian architecture; prints its
# build directory. The arm64 one is the build scripts/arm64.sh tests.
build_linux() {
  local dir=build-pkg-$1
  if [ "$1" = arm64 ]; then
    dir=build-arm64
    wortreg_configure_release $dir arm64 -DWORTREG_WERROR=ON
  else
    wortreg_configure_release $dir "$1" -DWORTREG_TESTS=OFF
  fi
  ninja -C $dir wortreg wortreg-rules >/dev/null
  echo $dir
}

# shlib_depends ARCH PROGRAM: the package's dependencies, as dpkg-shlibdeps
# finds them for the program.
shlib_depends() {
  local work deps
  work=$(mktemp -d)
  mkdir "$work/debian"
  printf 'Source: wortreg\n\nPackage: wortreg\nArchitecture: %s\n' "$1" >"$work/debian/control"
  deps=$(cd "$work" && dpkg-architecture -a"$1" -c dpkg-shlibdeps -O "$2" 2>/dev/null)
  rm -rf "$work"
  printf '%s\n' "$deps" | sed -n 's/^shlibs:Depends=//p'
  [ -n "$deps" ]
}

# fill TEMPLATE: the template with @VERSION@ and @DATE@ filled in.
fill() {
  sed -e "s/@VERSION@/$version/g" \
      -e "s/@DATE@/$(date -u -R -d "@$SOURCE_DATE_EPOCH")/g" "$1"
}

# make_deb ARCH
make_deb() {
  local arch=$1 root=build-pkg-$1/deb-root doc depends dir
  dir=$(build_linux "$arch")
  rm -rf "$root"
  DESTDIR=$PWD/$root cmake --install $dir --strip >/dev/null
  doc=$root/usr/share/doc/wortreg
  mkdir -p "$doc" "$root/DEBIAN"
  cp README.md "$doc/README.md"
  mkdir -p "$doc/docs"
  cp docs/*.md "$doc/docs/"
  cp packaging/debian/copyright "$doc/copyright"
  fill packaging/debian/changelog.in | gzip -9n >"$doc/changelog.gz"
  gzip -9n "$root"/usr/share/man/man1/*.1
  find "$root" -type d -exec chmod 0755 {} +
  find "$root" -type f -exec chmod 0644 {} +
  chmod 0755 "$root/usr/bin/"*
  find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/md5sums"
  depends=$(shlib_depends "$arch" "$PWD/$root/usr/bin/wortreg")
  fill packaging/debian/control.in |
    sed -e "s/@SIZE@/$(du -sk --exclude=DEBIAN "$root" | cut -f1)/" \
        -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" >"$root/DEBIAN/control"
  dpkg-deb --root-owner-group -Zxz --build "$root" "dist/wortreg_${version}_$arch.deb" >/dev/null
  echo "dist/wortreg_${version}_$arch.deb"
}

make_zip() {
  local stage=build-pkg/zip top="wortreg-$version"
  scripts/windows.sh --build >/dev/null
  rm -rf "$stage"
  mkdir -p "$stage/$top"
  i686-w64-mingw32-strip -o "$stage/$top/wortreg.exe" build-win/wortreg.exe
  i686-w64-mingw32-strip -o "$stage/$top/wortreg-rules.exe" build-win/wortreg-rules.exe
  cp tables/english.table "$stage/$top/"
  cp packaging/windows/wortreg.bat "$stage/$top/"
  cp -r rules "$stage/$top/rules"
  fill packaging/windows/README.txt | sed 's/$/\r/' >"$stage/$top/README.txt"
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "dist/$top-win32.zip"
  (cd "$stage" && find "$top" | LC_ALL=C sort | zip -X -q -@ "../../dist/$top-win32.zip")
  echo "dist/$top-win32.zip"
}

make_deb amd64
make_deb arm64
make_zip
