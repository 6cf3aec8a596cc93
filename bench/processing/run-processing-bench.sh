#!/usr/bin/env bash
# Compress and convert timings beside their peers, in one run.
#
#   bench/processing/run-processing-bench.sh [path/to/clipharbor-cli] [work folder]
#
# Makes a 60-second 1080p H.264/AAC clip with the ffmpeg tool, then times
#   - clipharbor-cli compress --quality high|medium|low beside the ffmpeg tool with the same
#     encoder settings (libx264 preset, profile and CRF, scale, AAC bit rate, faststart): the
#     libraries are the same, so the ratio is our overhead (target: at most 1.05);
#   - clipharbor-cli convert --to mov (pass-through, MP4 to MOV) beside cp of the same file.
# Each pair runs REPEAT times (default 2) alternating, and the best time of each side counts.
# Build the program in Release first (cmake --preset release, or -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail

CLI=${1:-build/release/cli/clipharbor-cli}
WORK=${2:-$(mktemp -d)}
REPEAT=${REPEAT:-2}
mkdir -p "$WORK"
SOURCE="$WORK/clip1080.mp4"

if [[ ! -s "$SOURCE" ]]; then
  echo "making a 60 s 1080p clip in $SOURCE" >&2
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" \
    -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 160k "$SOURCE"
fi

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc -l; }
best() { if [[ -z "$1" ]] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

# The preset table of platform/media/ffmpeg/PresetTable.cpp, as ffmpeg arguments.
declare -A FFMPEG_ARGS=(
  [high]="-c:v libx264 -preset medium -profile:v high -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k -ac 2"
  [medium]="-vf scale=1280:720:flags=bicubic,format=yuv420p -c:v libx264 -preset fast -profile:v high -crf 23 -c:a aac -b:a 128k -ac 2"
  [low]="-vf scale=640:360:flags=bicubic,format=yuv420p -c:v libx264 -preset veryfast -profile:v main -crf 28 -c:a aac -b:a 64k -ac 2"
)

printf '%-22s %10s %10s %7s %12s %12s\n' "job" "ours (s)" "peer (s)" "ratio" "ours (B)" "peer (B)"
for quality in high medium low; do
  ours="" peer=""
  for ((i = 0; i < REPEAT; i++)); do
    rm -rf "$WORK/ours" "$WORK/peer"; mkdir -p "$WORK/ours" "$WORK/peer"
    t0=$(now)
    "$CLI" --storage "$WORK/ours" compress --quality "$quality" "$SOURCE" >/dev/null 2>>"$WORK/cli.log"
    t1=$(now)
    # shellcheck disable=SC2086
    ffmpeg -hide_banner -loglevel error -y -i "$SOURCE" ${FFMPEG_ARGS[$quality]} \
      -movflags +faststart "$WORK/peer/clip1080.mp4"
    t2=$(now)
    ours=$(best "$ours" "$(elapsed "$t0" "$t1")")
    peer=$(best "$peer" "$(elapsed "$t1" "$t2")")
  done
  printf '%-22s %10.2f %10.2f %7.3f %12d %12d\n' "compress $quality" "$ours" "$peer" \
    "$(echo "$ours / $peer" | bc -l)" "$(stat -c %s "$WORK/ours/clip1080.mp4")" \
    "$(stat -c %s "$WORK/peer/clip1080.mp4")"
done

ours="" peer=""
for ((i = 0; i < REPEAT * 3; i++)); do
  rm -rf "$WORK/ours" "$WORK/peer"; mkdir -p "$WORK/ours" "$WORK/peer"
  t0=$(now)
  "$CLI" --storage "$WORK/ours" convert --to mov "$SOURCE" >/dev/null 2>>"$WORK/cli.log"
  t1=$(now)
  cp "$SOURCE" "$WORK/peer/clip1080.mov"
  t2=$(now)
  ours=$(best "$ours" "$(elapsed "$t0" "$t1")")
  peer=$(best "$peer" "$(elapsed "$t1" "$t2")")
done
printf '%-22s %10.3f %10.3f %7.2f %12d %12d\n' "convert mp4->mov / cp" "$ours" "$peer" \
  "$(echo "$ours / $peer" | bc -l)" "$(stat -c %s "$WORK/ours/clip1080.mov")" "$(stat -c %s "$SOURCE")"

# The program's own start-up (Qt, the libraries), part of every figure above.
start=""
for ((i = 0; i < 5; i++)); do
  t0=$(now); "$CLI" --version >/dev/null 2>>"$WORK/cli.log"; t1=$(now)
  start=$(best "$start" "$(elapsed "$t0" "$t1")")
done
printf '%-22s %10.3f\n' "start-up only" "$start"
