#!/usr/bin/env bash
# The browser build's download: each file of build/web/site gzipped (as a server would send it),
# and the total against the goal of at most 3 MB. Prints FIGURE lines like the other benchmarks.
#   bench/web_download.sh [--quick] [SITE]   (--quick: the same, it is quick already)
set -euo pipefail
cd "$(dirname "$0")/.."
[[ ${1:-} == --quick ]] && shift
site=${1:-build/web/site}
if [[ ! -f $site/blockgame.wasm ]]; then
  echo "web_download: no browser build in $site (tools/web-build.sh)" >&2
  exit 1
fi
total=0
mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1048576 }'; }
line() { printf 'FIGURE download %-14s %8s MB raw, %8s MB gzipped\n' "$1" "$(mb "$2")" "$(mb "$3")"; }
for f in blockgame.wasm blockgame.js first.data game.data index.html; do # the page holds its script and style
  raw=$(stat -c %s "$site/$f")
  gz=$(gzip -9 -c "$site/$f" | wc -c)
  total=$((total + gz))
  line "$f" "$raw" "$gz"
done
echo "FIGURE download total, gzipped: $(mb "$total") MB (goal: at most 3 MB)"
