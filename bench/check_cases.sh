#!/bin/bash
# bench/check_cases.sh [BUILD] [DIR]: wortreg-rules check and wortreg on
# each rule set of tools/termination_cases.py (made in DIR), with the
# verdict or report, the exit code, the seconds and the peak resident
# memory of each. BUILD holds wortreg and wortreg-rules (default build).
set -u
build=$(realpath "${1:-build}")
dir=${2:-/tmp/wortreg-check-cases}
here=$(dirname "$0")
python3 "$here/../tools/termination_cases.py" "$dir"
for name in growing towers20 towers22 towers40 towers64 towers64far slowgrow halving \
            shortening short16 bounded stop_abb stop_vowels stop_bca stop_eszett only_ab; do
  cd "$dir/$name" || exit 1
  /usr/bin/time -o time.txt -f "%e s, %M KB" timeout 900 "$build/wortreg-rules" check >check.txt 2>&1
  code=$?
  verdict=$(iconv -f cp1252 -t utf-8 check.txt | grep -E "^Endlos" | head -1 | cut -c1-100)
  echo "$name | check | exit $code | $verdict | $(tail -1 time.txt)"
  /usr/bin/time -o time.txt -f "%e s, %M KB" timeout 900 "$build/wortreg" t.txt out.ndx </dev/null >run.txt 2>&1
  code=$?
  if [ $code -eq 0 ]; then
    result="index line of $(head -1 out.ndx | tr -d '\r\n' | wc -c) bytes"
  else
    result=$(iconv -f cp1252 -t utf-8 run.txt | grep -v '^$' | tail -1)
  fi
  echo "$name | wortreg $(cat t.txt) | exit $code | $result | $(tail -1 time.txt)"
  rm -f out.ndx
done
