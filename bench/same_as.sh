#!/usr/bin/env bash
# Holds another build of the program (an older commit's, say) against this
# tree's release build: the benchmark texts of bench/run.sh and the King
# James Bible, each read as a file, through a pipe and as redirected
# standard input, on one processor (one thread) and on all, with the
# English rules and with none, must give byte-identical indexes and the
# same exit code. Prints "N of M indexes byte-identical"; fails when one
# differs.
#
#   bench/same_as.sh OTHER_WORTREG
set -eu
other=$(realpath "$1")
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib.sh
. bench/inputs.sh
export LC_ALL=C
bench_release
mkdir -p "$data/english"
rm -rf "$data/english/rules" && cp -r rules "$data/english/rules"
all=$(seq -s, 0 $(($(nproc) - 1)))

# index PROGRAM MODE CPUS TEXT OUT: one run in the current directory.
index() {
  case $2 in
    file) taskset -c "$3" "$1" "$4" "$5" </dev/null ;;
    pipe) cat "$4" | taskset -c "$3" "$1" /dev/stdin "$5" ;;
    stdin) taskset -c "$3" "$1" /dev/stdin "$5" <"$4" ;;
  esac
}

same=0
differ=0
for dir in "$data/english" "$data/norules"; do
  cd "$dir"
  for text in "$data/a200.txt" "$data/b500.txt" "$data/kjv.txt"; do
    for cpus in 0 "$all"; do
      for mode in file pipe stdin; do
        set +e
        index "$root/$build/wortreg" $mode "$cpus" "$text" this.ndx >/dev/null 2>&1
        ours=$?
        index "$other" $mode "$cpus" "$text" other.ndx >/dev/null 2>&1
        theirs=$?
        set -e
        if [ "$ours" = "$theirs" ] && cmp -s this.ndx other.ndx; then
          same=$((same + 1))
        else
          differ=$((differ + 1))
          echo "differs: $(basename "$text"), $(basename "$dir"), $mode, cpus $cpus (exit $ours / $theirs)"
        fi
      done
    done
  done
done
echo "$same of $((same + differ)) indexes byte-identical"
[ "$differ" = 0 ]
