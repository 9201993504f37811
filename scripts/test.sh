#!/usr/bin/env bash
# Builds everything and runs every test: unit tests and end-to-end tests
# against the real binary.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
wortreg_configure
ninja -C build
cd build
ctest --output-on-failure -j"$(nproc)"
