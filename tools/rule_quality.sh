#!/usr/bin/env bash
# Measures the English rule set in rules/ against the Snowball English
# (Porter2) stemmer on Debian's wamerican word list; see rule_quality.py.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
missing=""
for p in wamerican python3-snowballstemmer; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing >&2
  else
    echo "Missing packages. Install them with:  sudo apt-get install$missing" >&2
    exit 1
  fi
fi
wortreg_configure
ninja -C build stem_words >/dev/null
exec /usr/bin/python3 tools/rule_quality.py "$PWD/build/stem_words"
