#!/usr/bin/env bash
# Checks that includes only run down the layers: a file under src/<folder>
# includes project headers of its own folder and of the folders below it,
# never of one above. The order, bottom first, is the root CMakeLists.txt's.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LAYERS="engine resources net system script storage game sound platform"

cd "$ROOT"
{
  # Every folder of src/ must have its place in the order.
  for dir in src/*/; do echo "FOLDER $(basename "$dir")"; done
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src || true
} | awk -v layers="$LAYERS" '
  BEGIN { n = split(layers, order, " "); for (i = 1; i <= n; i++) rank[order[i]] = i }
  $1 == "FOLDER" {
    if (!($2 in rank)) { print "check-layers: src/" $2 " is not in the layer order"; bad = 1 }
    next
  }
  {
    split($0, place, ":")             # src/<folder>/...:<line>:<text>
    split(place[1], path, "/")
    from = path[2]
    match($0, /#[[:space:]]*include[[:space:]]*"[^\/"]+\//)
    target = substr($0, RSTART, RLENGTH - 1); sub(/.*"/, "", target)
    if ((target in rank) && (from in rank) && rank[target] > rank[from]) {
      print "check-layers: " place[1] ":" place[2] " includes " target "/, a layer above " from "/"
      bad = 1
    }
  }
  END {
    if (bad) exit 1
    print "check-layers: every include runs down the layers"
  }'
