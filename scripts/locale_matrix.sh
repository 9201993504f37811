#!/usr/bin/env bash
# Holds Linux builds of wortreg against the Windows one in 27 locales, on
# the seeded texts and rule sets of tests/collation/make_cases.py with the
# English rule set and an empty one beside them: for each locale and Linux
# build, how many runs' indexes differ from the Windows program's, by how
# many lines in all, and how many runs' exit codes differ. A measurement,
# not a test: the locales the Linux collation does not follow yet differ.
#
#   scripts/locale_matrix.sh [LINUX_WORTREG...]
#
# Without programs it holds build/wortreg, built first. The Windows program
# is the one the machine tests (scripts/windows.sh --probe), or
# WORTREG_MATRIX_EXE. WORTREG_MATRIX_MB sets the size of the dictionary
# text (default 50), WORTREG_MATRIX_LOCALES the locales (e.g. "hu_HU cs_CZ").
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
wortreg_need wamerican python3
{ read -r target; read -r loader; read -r _; } < <(scripts/windows.sh --probe | tail -n 3)
dir=build-win
[ "$target" = x86_64 ] && dir=build-win64
linux=()
for program in "$@"; do linux+=("$(realpath "$program")"); done
if [ ${#linux[@]} = 0 ]; then
  wortreg_configure build
  ninja -C build wortreg >/dev/null
  linux=("$PWD/build/wortreg")
fi
[ -n "${WORTREG_MATRIX_EXE:-}" ] || ninja -C "$dir" wortreg.exe >/dev/null
exe=$(realpath "${WORTREG_MATRIX_EXE:-$dir/wortreg.exe}")
export WINEPREFIX=$PWD/$dir/wine WINEDEBUG=-all
data=$PWD/build/locale-matrix
[ -f "$data/texts/digraphs.txt" ] || python3 tests/collation/make_cases.py "$data" 1 "${WORTREG_MATRIX_MB:-50}"
mkdir -p "$data/rules/english" "$data/rules/empty/rules"
rm -rf "$data/rules/english/rules" && cp -r rules "$data/rules/english/rules"
: >"$data/rules/empty/rules/end.txt"; : >"$data/rules/empty/rules/replace.txt"; : >"$data/rules/empty/rules/ignore.txt"

windows_path() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

locales=(C en_US de_DE es_ES sv_SE tr_TR hu_HU pl_PL fr_FR cs_CZ da_DK nb_NO fi_FI lt_LT el_GR ru_RU uk_UA sk_SK
  ro_RO he_IL ar_SA vi_VN th_TH ja_JP zh_CN zh_TW ko_KR)
[ -z "${WORTREG_MATRIX_LOCALES:-}" ] || read -r -a locales <<<"$WORTREG_MATRIX_LOCALES"
texts=("$data"/texts/*.txt)
sets=("$data"/rules/*)
runs=$(( ${#texts[@]} * ${#sets[@]} ))
echo "Windows: $exe under $loader; $runs runs a locale"
for ((k = 0; k < ${#linux[@]}; k++)); do echo "Linux $((k + 1)): ${linux[$k]}"; done
echo
header="| locale |" rule="|---|"
for ((k = 0; k < ${#linux[@]}; k++)); do
  header+=" Linux $((k + 1)): runs differing | lines differing | exit codes differing |"
  rule+="---|---|---|"
done
echo "$header"
echo "$rule"
for locale in "${locales[@]}"; do
  value=$locale
  [ "$locale" != C ] && value=$locale.UTF-8
  differing=() lines=() codes=()
  for ((k = 0; k < ${#linux[@]}; k++)); do differing[k]=0 lines[k]=0 codes[k]=0; done
  for set in "${sets[@]}"; do
    for text in "${texts[@]}"; do
      rm -f "$set/windows.ndx"
      set +e
      (cd "$set" && env LC_ALL="$value" LANG="$value" "$loader" "$exe" "$(windows_path "$text")" windows.ndx \
         </dev/null >/dev/null 2>&1)
      win=$?
      set -e
      [ -f "$set/windows.ndx" ] || : >"$set/windows.ndx"
      for ((k = 0; k < ${#linux[@]}; k++)); do
        rm -f "$set/linux.ndx"
        set +e
        (cd "$set" && env LC_ALL="$value" LANG="$value" "${linux[$k]}" "$text" linux.ndx </dev/null >/dev/null 2>&1)
        lin=$?
        set -e
        [ -f "$set/linux.ndx" ] || : >"$set/linux.ndx"
        [ "$lin" = "$win" ] || codes[k]=$((codes[k] + 1))
        if ! cmp -s "$set/linux.ndx" "$set/windows.ndx"; then
          differing[k]=$((differing[k] + 1))
          lines[k]=$((lines[k] + $(diff -a "$set/linux.ndx" "$set/windows.ndx" | grep -c '^[<>]' || true)))
        fi
      done
    done
  done
  row="| $locale |"
  for ((k = 0; k < ${#linux[@]}; k++)); do row+=" ${differing[k]} | ${lines[k]} | ${codes[k]} |"; done
  echo "$row"
done
