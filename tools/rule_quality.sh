#!/usr/bin/env bash
# Measures the English rule set in rules/ against the Snowball English
# (Porter2) stemmer on Debian's wamerican word list; see rule_quality.py.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need $WORTREG_BUILD_PACKAGES wamerican python3-snowballstemmer
wortreg_configure build
ninja -C build stem_words >/dev/null
exec /usr/bin/python3 tools/rule_quality.py "$PWD/build/stem_words"
