#!/bin/bash
# bench/rule_bounds.sh [BUILD] [DIR]: the program and every workbench
# command on the rule sets built to take long or much memory
# (tools/termination_cases.py, made in DIR): exit code, seconds and peak
# resident memory of each, and the first line that tells its outcome.
# Each run is cut at 60 s; trace runs under a 1 GiB address-space limit.
# BUILD holds wortreg and wortreg-rules (default build).
set -u
build=$(realpath "${1:-build}")
dir=${2:-/tmp/wortreg-rule-bounds}
here=$(realpath "$(dirname "$0")/..")
python3 "$here/tools/termination_cases.py" "$dir"
cp "$here/tables/english.groups" "$dir/long3000.groups"
printf '%3000s\n' '' | tr ' ' q >> "$dir/long3000.groups"
cp "$here/tables/english.groups" "$dir/long5000.groups"
printf '%5000s\n' '' | tr ' ' q >> "$dir/long5000.groups"

run() {  # what, then the command, run in the case's directory
  local what=$1
  shift
  (cd "$case_dir" && /usr/bin/time -o "$dir/time.txt" -f "%e s, %M KiB" timeout 60 "$@" >"$dir/out.txt" 2>&1)
  local code=$?
  local said
  said=$(iconv -f cp1252 -t utf-8 "$dir/out.txt" | grep -E '^Endlos|Stamm: |^ERRT|Zu wenig|rter, ' | tail -1 | cut -c1-70)
  printf '%-34s exit %-3s %-20s %s\n' "$what" "$code" "$(tail -1 "$dir/time.txt")" "$said"
}

for name in counter40 counter40far; do
  case_dir=$dir/$name
  run "$name: wortreg" "$build/wortreg" t.txt out.ndx
  run "$name: check" "$build/wortreg-rules" check
done
case_dir=$dir/copied13
run "copied13: wortreg" "$build/wortreg" t.txt out.ndx
case_dir=$dir/copied12
run "copied12: check" "$build/wortreg-rules" check
case_dir=$dir/towers40end
run "towers40end: trace xgo" bash -o pipefail -c "ulimit -v 1048576; '$build/wortreg-rules' trace xgo | tail -2"
run "towers40end: stats" "$build/wortreg-rules" stats t.txt
for name in stop_e long2000 swap5000; do
  case_dir=$dir/$name
  run "$name: check" "$build/wortreg-rules" check
done
case_dir=$dir
for longest in 3000 5000; do
  run "score, a word of $longest letters" "$build/wortreg-rules" -r "$here/rules" score "long$longest.groups"
done
case_dir=$dir/towers40end
for kib in 43000 44000 45000; do
  run "check under $kib KiB" bash -c "ulimit -v $kib; exec '$build/wortreg-rules' check"
  run "trace under $kib KiB" bash -c "ulimit -v $kib; exec '$build/wortreg-rules' trace xgo"
done
