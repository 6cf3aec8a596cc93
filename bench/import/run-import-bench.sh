#!/bin/sh
# Import throughput: 1,000 small media files (800 MP4, 200 MP3) imported by clipharbor-cli list,
# beside exiftool -fast -r and a loop of ffprobe over the same folder, in one run; then the memory
# of 100,000 listed records.
#   bench/import/run-import-bench.sh BUILD_DIR   (a release build with -DCLIPHARBOR_BUILD_BENCH=ON)
set -eu
build=${1:?build folder}
cli="$build/cli/clipharbor-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder="$work/media"
mkdir -p "$folder/videos" "$folder/songs"

ffmpeg -v error -f lavfi -i testsrc=d=1:s=160x120:r=10 -f lavfi -i sine=d=1 -c:v libx264 -c:a aac \
    -metadata title="Clip" -metadata artist="Bench" "$work/seed.mp4"
ffmpeg -v error -f lavfi -i sine=d=1 -metadata title="Song" -metadata album="Bench" "$work/seed.mp3"
i=0
while [ $i -lt 800 ]; do cp "$work/seed.mp4" "$folder/videos/clip$i.mp4"; i=$((i + 1)); done
i=0
while [ $i -lt 200 ]; do cp "$work/seed.mp3" "$folder/songs/song$i.mp3"; i=$((i + 1)); done

now() { date +%s.%N; }
rate() { echo "$1 $2" | awk '{ printf "%.0f files/s (%.2f s)", 1000 / ($2 - $1), $2 - $1 }'; }

"$cli" --json list "$folder" > /dev/null 2>&1 # warm the page cache
t0=$(now); "$cli" --json list "$folder" > "$work/ours.json" 2>/dev/null; t1=$(now)
t2=$(now); exiftool -fast -r -q "$folder" > /dev/null; t3=$(now)
t4=$(now)
find "$folder" -type f | while read -r f; do
    ffprobe -v error -show_format -show_streams "$f" > /dev/null
done
t5=$(now)
echo "clipharbor-cli list: $(rate "$t0" "$t1")  ($(grep -c '"name"' "$work/ours.json") records)"
echo "exiftool -fast -r:   $(rate "$t2" "$t3")"
echo "ffprobe loop:        $(rate "$t4" "$t5")"
"$build/bench/import/bench_import_memory" "$folder" 100000
