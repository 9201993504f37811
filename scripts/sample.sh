#!/usr/bin/env bash
# Builds wortreg if needed and indexes the bundled sample text with the
# rule set in rules/, then shows the index.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES
wortreg_configure build
ninja -C build wortreg >/dev/null
build/wortreg samples/sample.txt build/sample.ndx </dev/null
echo "Index of samples/sample.txt (build/sample.ndx):"
tr -d '\r' <build/sample.ndx
