#!/usr/bin/env bash
# The text and image watermarks beside the ffmpeg tool's overlay filter with the same encoder
# settings, in one run.
#
#   bench/processing/run-watermark-bench.sh [path/to/clipharbor-cli] [work folder]
#
# Makes a 20-second 720p H.264/AAC clip and a 320 x 120 picture, then times clipharbor-cli's
# watermark-image (the picture at half opacity, 100 px from the bottom-left corner) and
# watermark-text beside the ffmpeg tool laying the same picture over every frame with "overlay":
# libx264 at the HighestQuality settings (preset medium, profile high, CRF 18), the sound
# copied, faststart. The libraries are the same, so the ratio is our overhead (target: at most
# 1.05). Each pair runs REPEAT times (default 2) alternating; the best wall-clock and processor
# time (user + system) of each side count. Build the program in Release first
# (cmake --preset release).
set -euo pipefail

CLI=${1:-build/release/cli/clipharbor-cli}
WORK=${2:-$(mktemp -d)}
REPEAT=${REPEAT:-2}
mkdir -p "$WORK"
SOURCE="$WORK/clip720.mp4"
MARK="$WORK/mark.png"
q=(-hide_banner -loglevel error -y)

if [[ ! -s "$SOURCE" ]]; then
  echo "making a 20 s 720p clip in $SOURCE" >&2
  ffmpeg "${q[@]}" -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 160k "$SOURCE"
fi
[[ -s "$MARK" ]] || ffmpeg "${q[@]}" -f lavfi -i "color=c=orange:s=320x120,format=rgba" -frames:v 1 "$MARK"

timed() {
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$@" >/dev/null 2>>"$WORK/cli.log"
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$WORK/time.txt"
}
best() { if [[ -z "$1" ]] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

X264="-c:v libx264 -preset medium -profile:v high -crf 18 -pix_fmt yuv420p"
PEER_GRAPH="[1:v]format=rgba,colorchannelmixer=aa=0.5[m];[0:v][m]overlay=x=100:y=main_h-100-overlay_h,format=yuv420p[v]"
# name | clipharbor-cli arguments
JOBS=(
  "watermark-image|watermark-image --image $MARK --width 320 --height 120 --x 100 --y 100 --opacity 50"
  "watermark-text|watermark-text --text ClipHarbor --size 96 --color #FFA500 --x 100 --y 100 --opacity 50"
)

printf '%-16s %9s %9s %6s %9s %9s %6s %11s %11s\n' "job" "ours (s)" "peer (s)" "ratio" "ours cpu" \
  "peer cpu" "ratio" "ours (B)" "peer (B)"
for row in "${JOBS[@]}"; do
  IFS='|' read -r name ours_args <<<"$row"
  ours="" peer="" ours_cpu="" peer_cpu=""
  for ((i = 0; i < REPEAT; i++)); do
    rm -rf "$WORK/ours" "$WORK/peer"; mkdir -p "$WORK/ours" "$WORK/peer"
    # shellcheck disable=SC2086
    read -r wall cpu < <(timed "$CLI" --storage "$WORK/ours" $ours_args "$SOURCE")
    ours=$(best "$ours" "$wall"); ours_cpu=$(best "$ours_cpu" "$cpu")
    # shellcheck disable=SC2086
    read -r wall cpu < <(timed ffmpeg "${q[@]}" -i "$SOURCE" -i "$MARK" -filter_complex "$PEER_GRAPH" \
      -map '[v]' -map 0:a $X264 -c:a copy -movflags +faststart "$WORK/peer/clip720.mp4")
    peer=$(best "$peer" "$wall"); peer_cpu=$(best "$peer_cpu" "$cpu")
  done
  printf '%-16s %9.2f %9.2f %6.3f %9.2f %9.2f %6.3f %11d %11d\n' "$name" "$ours" "$peer" \
    "$(echo "$ours / $peer" | bc -l)" "$ours_cpu" "$peer_cpu" "$(echo "$ours_cpu / $peer_cpu" | bc -l)" \
    "$(stat -c %s "$WORK/ours/clip720.mp4")" "$(stat -c %s "$WORK/peer/clip720.mp4")"
done
