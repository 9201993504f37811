#!/usr/bin/env bash
# Records the Windows sort weights of the locales the Linux collation takes
# them from (Hebrew, Arabic, Vietnamese, Thai, Japanese, Chinese, Korean):
# the keys Windows gives each character and sequence of their code pages
# under Wine
# (tests/collation/sort_weights_win32.cc), turned into
# src/collation/windows_weights_data.cc by tools/windows_weights.py.
#
#   scripts/record_weights.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need python3
{ read -r target; read -r loader; read -r _; } < <(scripts/windows.sh --probe | tail -n 3)
dir=build-win
[ "$target" = x86_64 ] && dir=build-win64
ninja -C "$dir" sort_weights.exe >/dev/null
export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all
python3 tools/windows_weights.py src/collation/windows_weights_data.cc "$loader" \
  "$PWD/$dir/sort_weights.exe" he_IL ar_SA vi_VN th_TH ja_JP zh_CN zh_TW ko_KR
