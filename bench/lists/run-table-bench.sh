#!/usr/bin/env bash
# The metadata list as a spreadsheet table at scale:
#
#   bench/lists/run-table-bench.sh BUILD_DIR
#
# 1. `export-metadata --format csv` of a folder of 100,000 small files beside `list --json` of the
#    same folder (seconds and peak resident memory; goals: at most twice `list --json`, at most
#    100 MB), and exiftool -csv of 10,000 of them as the peer tool.
# 2. `reload-metadata` of a 10,000-row table of which 100 rows were changed (by Python's csv
#    module): the run's time and the number of files it wrote (goal: 100).
# Fixtures are made once in BENCH_DIR (default /tmp/clipharbor-table-bench): hard links of four
# small seeds (MP3, M4A, MP4, FLAC). Remove it afterwards.
set -euo pipefail
build=${1:?build folder}
cli=$(realpath "$build/cli/clipharbor-cli")
work=${BENCH_DIR:-/tmp/clipharbor-table-bench}
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/clipharbor-bench-xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

make_many() { # COUNT: a folder of COUNT small files, hard links of four seeds
  local count=$1 dir=$work/files-$1
  [ -d "$dir" ] && [ "$(find "$dir" -type f | wc -l)" -eq "$count" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  ff -f lavfi -i sine=d=0.3 -metadata title=Seed -metadata artist=Band "$work/seed.mp3"
  ff -f lavfi -i sine=d=0.3 -c:a aac -metadata title=Seed -metadata album=Album "$work/seed.m4a"
  ff -f lavfi -i sine=d=0.3 -metadata title=Seed "$work/seed.flac"
  ff -f lavfi -i color=s=32x32:d=0.3 -metadata title=Seed "$work/seed.mp4"
  local seeds=(mp3 m4a flac mp4) i
  for ((i = 0; i < count; i++)); do
    local ext=${seeds[i % 4]}
    ln "$work/seed.$ext" "$dir/file-$i.$ext"
  done
}
peak() { # COMMAND...: "S s, M MB peak"
  /usr/bin/time -f '%e %M' "$@" 2>&1 > /dev/null | tail -1 |
    awk '{ printf "%.2f s, %.0f MB peak", $1, $2 / 1024 }'
}

make_many 100000
dir=$work/files-100000
rm -rf "$work/out" && mkdir -p "$work/out"
echo "100,000 files (seconds, peak resident memory):"
echo "  clipharbor-cli --json list:               $(peak "$cli" --json list "$dir")"
echo "  clipharbor-cli export-metadata --format csv: $(peak "$cli" --storage "$work/out" export-metadata --format csv "$dir")"
echo "  rows written: $(python3 -c 'import csv,sys; print(sum(1 for _ in csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""))) - 1)' "$work/out/metadata.csv")"
if command -v exiftool > /dev/null; then
  make_many 10000
  echo "  exiftool -csv -fast, 10,000 files:        $(peak exiftool -csv -fast -r "$work/files-10000")"
fi

make_many 10000
small=$work/files-10000
rm -rf "$work/out" "$work/reload" && mkdir -p "$work/out" "$work/reload"
"$cli" --storage "$work/out" export-metadata --format csv "$small" > /dev/null
python3 - "$work/out/metadata.csv" "$work/edited.csv" << 'PY'
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:
    rows = list(csv.reader(f))
title = rows[0].index('Title')
for n, row in enumerate(rows[1:]):
    if n % 100 == 0:
        row[title] = 'Changed %d' % n
with open(sys.argv[2], 'w', encoding='utf-8', newline='') as f:
    csv.writer(f).writerows(rows)
PY
mapfile -t files < <(find "$small" -type f | sort)
echo "reload of 10,000 rows, 100 changed:"
echo "  clipharbor-cli reload-metadata:           $(peak "$cli" --storage "$work/reload" reload-metadata "$work/edited.csv" "${files[@]}")"
echo "  files written: $(find "$work/reload" -type f | wc -l)"
