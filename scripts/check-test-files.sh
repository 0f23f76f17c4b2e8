#!/usr/bin/env bash
# check-test-files.sh PROGRAM FILE...: the sanitizer run starts a program
# that holds several test files once per file (ZV_TEST_FILE, see
# tests/support/TestMain.cpp); this checks that those selections, one per
# FILE (paths under tests/), split the program's cases exactly: each case in
# one file's run and in no other.
set -euo pipefail
program=$1
shift
all_files=$(IFS=,; echo "$*")

# The full names of the cases a run would start, one a line.
cases() {
  "$@" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  / { print suite $1 }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases "$program" | sort > "$work/all"
: > "$work/selected"
for file in "$@"; do
  if ! ZV_TEST_FILE=$file ZV_TEST_FILES=$all_files cases "$program" > "$work/one"; then
    echo "check-test-files: the run of $file failed"
    exit 1
  fi
  if [ ! -s "$work/one" ]; then
    echo "check-test-files: no case selected for $file"
    exit 1
  fi
  cat "$work/one" >> "$work/selected"
done
sort "$work/selected" > "$work/selected.sorted"
if ! cmp -s "$work/all" "$work/selected.sorted"; then
  echo "check-test-files: the runs of single files do not split $(basename "$program")'s cases exactly:"
  diff "$work/all" "$work/selected.sorted" | sed -n 's/^</  in no file'"'"'s run: /p; s/^>/  in more than one: /p'
  exit 1
fi
echo "$(wc -l < "$work/all") cases in $# files, each in one file's run"
