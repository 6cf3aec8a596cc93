#!/usr/bin/env bash
# The GIF conversion beside the ffmpeg tool's two-pass palette recipe, with both sides' peak
# memory, in one run.
#
#   bench/processing/run-gif-bench.sh [path/to/clipharbor-cli] [work folder]
#
# Makes a CLIP_SECONDS-long (default 600) 640x480 H.264 clip at 30 fps, then runs, REPEAT times
# (default 2) alternating, `clipharbor-cli gif` and the ffmpeg tool's recipe: a palette from one
# picture a second (fps=1,palettegen), then the pictures through paletteuse into the gif muxer.
# The best wall-clock and processor (user + system) times count; the peak resident memory is GNU
# time's maximum RSS. Goal: ours at most 1.1 x the recipe's time and under 400 MB. Build the
# program in Release first (cmake --preset release).
set -euo pipefail

CLI=${1:-build/release/cli/clipharbor-cli}
WORK=${2:-$(mktemp -d)}
SECONDS_LONG=${CLIP_SECONDS:-600}
REPEAT=${REPEAT:-2}
mkdir -p "$WORK/ours" "$WORK/peer"
SOURCE="$WORK/clip${SECONDS_LONG}s.mp4"
q=(-hide_banner -loglevel error -y)

if [[ ! -s "$SOURCE" ]]; then
  echo "making a ${SECONDS_LONG} s 640x480 clip in $SOURCE" >&2
  ffmpeg "${q[@]}" -f lavfi -i "testsrc2=size=640x480:rate=30:duration=${SECONDS_LONG}" \
    -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p "$SOURCE"
fi

# Runs a command under GNU time; prints "wall cpu peak-KiB".
timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time.txt" "$@" >/dev/null 2>>"$WORK/log.txt"
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$WORK/time.txt"
}
best() { if [[ -z "$1" ]] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }
ours_wall="" ours_cpu="" ours_peak=0 peer_wall="" peer_cpu="" peer_peak=0
for ((i = 0; i < REPEAT; i++)); do
  rm -f "$WORK/ours/"*.gif
  read -r w c m < <(timed "$CLI" --storage "$WORK/ours" gif "$SOURCE")
  ours_wall=$(best "$ours_wall" "$w"); ours_cpu=$(best "$ours_cpu" "$c")
  (( m > ours_peak )) && ours_peak=$m
  # The recipe is two processes; each is timed and the times added, the larger peak kept.
  read -r w1 c1 m1 < <(timed ffmpeg "${q[@]}" -i "$SOURCE" -vf "fps=1,palettegen" "$WORK/peer/palette.png")
  read -r w2 c2 m2 < <(timed ffmpeg "${q[@]}" -i "$SOURCE" -i "$WORK/peer/palette.png" \
    -lavfi "fps=1[x];[x][1:v]paletteuse" -loop 0 "$WORK/peer/clip.gif")
  peer_wall=$(best "$peer_wall" "$(echo "$w1 + $w2" | bc -l)")
  peer_cpu=$(best "$peer_cpu" "$(echo "$c1 + $c2" | bc -l)")
  (( m1 > peer_peak )) && peer_peak=$m1
  (( m2 > peer_peak )) && peer_peak=$m2
done

frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
printf '%-6s %9s %9s %12s %9s %12s\n' side "wall (s)" "cpu (s)" "peak (KiB)" frames "size (B)"
printf '%-6s %9s %9s %12s %9s %12s\n' ours "$ours_wall" "$ours_cpu" "$ours_peak" \
  "$(frames "$WORK/ours/"*.gif)" "$(stat -c %s "$WORK/ours/"*.gif)"
printf '%-6s %9s %9s %12s %9s %12s\n' ffmpeg "$peer_wall" "$peer_cpu" "$peer_peak" \
  "$(frames "$WORK/peer/clip.gif")" "$(stat -c %s "$WORK/peer/clip.gif")"
printf 'wall ratio %.3f, cpu ratio %.3f\n' "$(echo "$ours_wall / $peer_wall" | bc -l)" \
  "$(echo "$ours_cpu / $peer_cpu" | bc -l)"
