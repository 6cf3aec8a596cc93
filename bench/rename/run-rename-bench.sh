#!/bin/sh
# Batch rename of 10,000 files in one folder: the rename run itself (bench_rename), the whole
# command (clipharbor-cli rename, which reads each file's record first) and a shell loop of
# `mv -n`, each on a fresh copy of the same folder, in one run.
#   bench/rename/run-rename-bench.sh BUILD_DIR [COUNT]   (a release build with -DCLIPHARBOR_BUILD_BENCH=ON)
set -eu
build=${1:?build folder}
count=${2:-10000}
cli="$build/cli/clipharbor-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {
    rm -rf "$work/files"
    mkdir -p "$work/files"
    (cd "$work/files" && seq -f "clip%05g.mov" 1 "$count" | xargs touch)
    sync
}
now() { date +%s.%N; }
rate() { echo "$1 $2" | awk -v n="$count" '{ printf "%.0f files/s (%.3f s)", n / ($2 - $1), $2 - $1 }'; }

fresh
t0=$(now); "$build/bench/rename/bench_rename" "$work/files" Trip > "$work/run.txt"; t1=$(now)
fresh
t2=$(now); "$cli" --storage "$work/storage" rename --custom Trip --number "$work"/files/* > /dev/null; t3=$(now)
fresh
t4=$(now)
# One mv process per file and no other (the number is not padded, so no printf subshell).
(cd "$work/files" && i=0 && for f in *; do i=$((i + 1)); mv -n "$f" "Trip$i.mov"; done)
t5=$(now)
[ "$(ls "$work/files" | grep -c '^Trip')" -eq "$count" ]
echo "rename run (bench_rename):      $(rate "$t0" "$t1")   [$(cat "$work/run.txt")]"
echo "clipharbor-cli rename --custom: $(rate "$t2" "$t3")"
echo "mv -n in a shell loop:          $(rate "$t4" "$t5")"
