#!/usr/bin/env bash
# test-cases.sh BUILD_DIR: the number of GoogleTest cases passed and failed
# in a build whose test files each ran as one CTest test, one process (the
# sanitizer build, see cmake/ZvTesting.cmake), from the results they wrote
# to BUILD_DIR/test-results. CTest's own summary counts those runs; this
# line counts their cases. A run that stopped before writing its results (a
# crash, a sanitizer report, a timeout) is named.
set -euo pipefail
build=$1
results="$build/test-results"

# The runs that write results: CTest's tests labelled "cases".
mapfile -t programs < <(ctest --test-dir "$build" -N -L '^cases$' | sed -n 's/^ *Test *#[0-9]*: *//p')

passed=0 failed=0 skipped=0 disabled=0 missing=()
for p in "${programs[@]}"; do
  xml="$results/$p.xml"
  if [ ! -f "$xml" ]; then
    missing+=("$p")
    continue
  fi
  # One line per suite: tests, failures, disabled, skipped, errors.
  read -r t f d s e < <(awk '
    /<testsuite / {
      for (i = 1; i <= NF; i++) if (match($i, /^(tests|failures|disabled|skipped|errors)="[0-9]+"/)) {
        split($i, kv, "\""); sub(/=.*/, "", $i); n[$i] += kv[2]
      }
    }
    END { printf "%d %d %d %d %d\n", n["tests"], n["failures"], n["disabled"], n["skipped"], n["errors"] }' "$xml")
  failed=$((failed + f + e))
  disabled=$((disabled + d))
  skipped=$((skipped + s))
  passed=$((passed + t - f - e - d - s))
done

# The count alone on the last line, in the plain form CI reads.
echo "test files: ${#programs[@]}; disabled cases: $disabled"
line="cases: $passed passed, $failed failed"
[ "$skipped" -eq 0 ] || line+=", $skipped skipped"
echo "$line"
if [ ${#missing[@]} -gt 0 ]; then
  echo "no results (stopped before the end) from: ${missing[*]}"
  exit 1
fi
[ "$failed" -eq 0 ]
