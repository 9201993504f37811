#!/usr/bin/env bash
# Holds the rooms of src/ to their order: a file includes headers of its own
# room and of the rooms below it only. From the bottom up:
#   support    what every room shares, no operating-system call
#   platform   every operating-system call
#   collation  the order of text
#   text       the input and its words
#   stemming   the rule set and the stripping of suffixes
#   index      the index and the sets of words met
#   indexing   the index pass: the words of a text into the index
#   app, workbench   the two programs, which include nothing of each other
# Prints each include that breaks the order and fails; else one line.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case $1 in
    support) echo 0 ;; platform) echo 1 ;; collation) echo 2 ;; text) echo 3 ;;
    stemming) echo 4 ;; index) echo 5 ;; indexing) echo 6 ;; app | workbench) echo 7 ;;
    *) echo "check_rooms.sh: src/$1 is a room of no place in the order" >&2; exit 1 ;;
  esac
}
bad=0 files=0
for dir in src/*/; do
  room=$(basename "$dir")
  own=$(rank "$room")
  for file in "$dir"*; do
    files=$((files + 1))
    while IFS= read -r other; do
      [ "$other" = "$room" ] && continue
      if [ "$(rank "$other")" -ge "$own" ]; then
        echo "$file includes a header of src/$other, which is not below src/$room"
        bad=1
      fi
    done < <(sed -n 's|^#include "\([a-z_]*\)/.*|\1|p' "$file" | sort -u)
  done
done
[ "$bad" = 0 ] || exit 1
echo "rooms: the $files files of src/ include only their own room and the rooms below it"
