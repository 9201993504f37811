#!/usr/bin/env bash
# Records the Windows collation for the unit tests of the Linux one: the
# strings of build/collation_probes (and in Japanese, Chinese and Korean
# those of --double-byte too) sorted by CompareStringA(NORM_IGNORECASE)
# under Wine (tools/collate.cc built for Windows), each line "= " where it
# equals the line before, else "  ". Writes tests/collation/windows_order.txt
# (no locale set) and windows_order.<locale>.txt for the locales the Linux
# collation follows (src/collation/windows_collation.cc): German, Czech,
# Swedish, Spanish, Turkish, Hungarian, Danish, Norwegian, French, Polish,
# Finnish, Lithuanian, Russian, Greek, Ukrainian, Slovak, Romanian, Hebrew,
# Arabic, Vietnamese, Thai, Japanese, Chinese (both code pages), Korean.
#
#   scripts/record_collation.sh [LOCALE...]   (only these, e.g. hu_HU)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
{ read -r target; read -r loader; read -r _; } < <(scripts/windows.sh --probe | tail -n 3)
dir=build-win
[ "$target" = x86_64 ] && dir=build-win64
wortreg_configure build
ninja -C build collation_probes >/dev/null
ninja -C "$dir" collate.exe >/dev/null
export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all

probes=$(mktemp)
double_byte=$(mktemp)
trap 'rm -f "$probes" "$double_byte"' EXIT
build/collation_probes >"$probes"
build/collation_probes >"$double_byte"
build/collation_probes --double-byte >>"$double_byte"
record() {  # record LOCALE FILE
  local env=(env -u LC_ALL -u LC_COLLATE -u LANG) strings=$probes
  [ "$1" != none ] && env+=(LC_ALL="$1" LANG="$1")
  case $1 in ja_* | ko_* | zh_*) strings=$double_byte ;; esac
  "${env[@]}" "$loader" "$dir/collate.exe" sort <"$strings" 2>/dev/null >"$2.tmp"
  mv "$2.tmp" "$2"
  echo "$2: $(wc -l <"$2") strings ($1, $target Windows program under $loader)"
}
locales=("$@")
if [ ${#locales[@]} = 0 ]; then
  record none tests/collation/windows_order.txt
  locales=(de_DE cs_CZ sv_SE es_ES tr_TR hu_HU da_DK nb_NO fr_FR pl_PL fi_FI lt_LT ru_RU el_GR uk_UA
    sk_SK ro_RO he_IL ar_SA vi_VN th_TH ja_JP zh_CN zh_TW ko_KR)
fi
for locale in "${locales[@]}"; do
  record "$locale.UTF-8" "tests/collation/windows_order.$locale.txt"
done
