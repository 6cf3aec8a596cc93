#!/usr/bin/env bash
# The video edits beside the ffmpeg tool doing the same edit with the same encoder settings, and
# the merge's peak memory by the number of clips, in one run.
#
#   bench/processing/run-video-edits-bench.sh [path/to/clipharbor-cli] [work folder]
#
# Makes a 20-second 720p H.264/AAC clip with a mov_text caption track, then times each edit of
# clipharbor-cli beside the ffmpeg tool: the same streams mapped, the same filters, libx264 at
# the HighestQuality settings (preset medium, profile high, CRF 18), AAC at 192 kb/s where the
# sound is re-encoded, faststart. The libraries are the same, so the ratio is our overhead
# (target: at most 1.05). Each pair runs REPEAT times (default 2) alternating; the best time of
# each side counts, for the wall-clock time and for the processor time (user + system, which a busy
# shared machine disturbs far less). Then merges 2, 8 and 32 two-second clips and reports the peak resident memory
# (GNU time's maximum RSS) of ours and of the ffmpeg tool's concat filter, which opens every
# clip at once. ONLY=remove runs the rows whose names begin with "remove" (and no merge unless
# ONLY=merge). Build the program in Release first (cmake --preset release).
set -euo pipefail

CLI=${1:-build/release/cli/clipharbor-cli}
WORK=${2:-$(mktemp -d)}
REPEAT=${REPEAT:-2}
mkdir -p "$WORK"
SOURCE="$WORK/clip720.mp4"
q=(-hide_banner -loglevel error -y)

if [[ ! -s "$SOURCE" ]]; then
  echo "making a 20 s 720p clip in $SOURCE" >&2
  printf '1\n00:00:00,000 --> 00:00:05,000\nHarbour at dawn\n' > "$WORK/words.srt"
  ffmpeg "${q[@]}" -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" -i "$WORK/words.srt" \
    -map 0 -map 1 -map 2 -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p -c:a aac -b:a 160k \
    -c:s mov_text "$SOURCE"
fi

# Runs a command under GNU time (its output to the log); prints "wall cpu" in seconds.
timed() {
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$@" >/dev/null 2>>"$WORK/cli.log"
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$WORK/time.txt"
}
best() { if [[ -z "$1" ]] || (( $(echo "$2 < $1" | bc -l) )); then echo "$2"; else echo "$1"; fi; }

X264="-c:v libx264 -preset medium -profile:v high -crf 18 -pix_fmt yuv420p"
AAC="-c:a aac -b:a 192k -ac 2"
SEPIA="colorchannelmixer=rr=0.5144:rg=0.6152:rb=0.1512:gr=0.2792:gg=0.7488:gb=0.1344:br=0.2176:bg=0.4272:bb=0.3048"
# name | clipharbor-cli arguments | ffmpeg output arguments
JOBS=(
  "remove-sound|remove-sound|-map 0:v:0 -map 0:s -c copy"
  "remove-captions|remove-captions|-map 0:v:0 -map 0:a -c copy"
  "sepia|sepia|-map 0:v:0 -map 0:a -map 0:s -vf $SEPIA,format=yuv420p $X264 -c:a copy -c:s copy"
  "rotate 90|rotate --angle 90|-map 0:v:0 -map 0:a -map 0:s -vf transpose=clock,format=yuv420p $X264 -c:a copy -c:s copy"
  "speed 2|speed --factor 2|-map 0:v:0 -map 0:a -map 0:s -vf setpts=PTS*0.5,fps=30/1,format=yuv420p -af atempo=2 $X264 $AAC -c:s copy"
  "slow-down 0.5|slow-down --factor 0.5|-map 0:v:0 -map 0:a -map 0:s -vf setpts=PTS*2,format=yuv420p -af atempo=0.5 $X264 -r 15 $AAC -c:s copy"
)

printf '%-18s %9s %9s %6s %9s %9s %6s %11s %11s\n' "job" "ours (s)" "peer (s)" "ratio" "ours cpu" "peer cpu" \
  "ratio" "ours (B)" "peer (B)"
for row in "${JOBS[@]}"; do
  IFS='|' read -r name ours_args peer_args <<<"$row"
  [[ -n "${ONLY:-}" && "$name" != ${ONLY}* ]] && continue
  ours="" peer="" ours_cpu="" peer_cpu=""
  for ((i = 0; i < REPEAT; i++)); do
    rm -rf "$WORK/ours" "$WORK/peer"; mkdir -p "$WORK/ours" "$WORK/peer"
    # shellcheck disable=SC2086
    read -r wall cpu < <(timed "$CLI" --storage "$WORK/ours" $ours_args "$SOURCE")
    ours=$(best "$ours" "$wall"); ours_cpu=$(best "$ours_cpu" "$cpu")
    # shellcheck disable=SC2086
    read -r wall cpu < <(timed ffmpeg "${q[@]}" -i "$SOURCE" $peer_args -movflags +faststart "$WORK/peer/clip720.mp4")
    peer=$(best "$peer" "$wall"); peer_cpu=$(best "$peer_cpu" "$cpu")
  done
  printf '%-18s %9.2f %9.2f %6.3f %9.2f %9.2f %6.3f %11d %11d\n' "$name" "$ours" "$peer" \
    "$(echo "$ours / $peer" | bc -l)" "$ours_cpu" "$peer_cpu" "$(echo "$ours_cpu / $peer_cpu" | bc -l)" \
    "$(stat -c %s "$WORK/ours/clip720.mp4")" "$(stat -c %s "$WORK/peer/clip720.mp4")"
done

[[ -n "${ONLY:-}" && "${ONLY}" != merge* ]] && exit 0
# Merging: one encoder over the clips in turn (ours) against the concat filter (the ffmpeg tool).
mkdir -p "$WORK/clips"
for ((i = 0; i < 32; i++)); do
  clip="$WORK/clips/c$i.mp4"
  [[ -s "$clip" ]] || ffmpeg "${q[@]}" -f lavfi -i "testsrc2=size=640x360:rate=30:duration=2" \
    -f lavfi -i "sine=frequency=$((300 + i * 10)):sample_rate=48000:duration=2" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
done
printf '\n%-18s %9s %9s %9s %9s %11s %11s\n' "merge" "ours (s)" "peer (s)" "ours cpu" "peer cpu" \
  "ours (KiB)" "peer (KiB)"
for n in 2 8 32; do
  clips=() inputs=() graph="" pads=""
  for ((i = 0; i < n; i++)); do
    clips+=("$WORK/clips/c$i.mp4")
    inputs+=(-i "$WORK/clips/c$i.mp4")
    graph+="[$i:v]scale=640:360:flags=bicubic,setsar=1,fps=30/1,format=yuv420p[v$i];"
    graph+="[$i:a]aresample=48000,aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=stereo[a$i];"
    pads+="[v$i][a$i]"
  done
  graph+="${pads}concat=n=$n:v=1:a=1[v][a]"
  rm -rf "$WORK/ours" "$WORK/peer"; mkdir -p "$WORK/ours" "$WORK/peer"
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/ours.time" "$CLI" --storage "$WORK/ours" merge "${clips[@]}" \
    >/dev/null 2>>"$WORK/cli.log"
  # shellcheck disable=SC2086
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/peer.time" ffmpeg "${q[@]}" "${inputs[@]}" -filter_complex "$graph" \
    -map '[v]' -map '[a]' $X264 $AAC -movflags +faststart "$WORK/peer/merged.mp4"
  read -r ow ou os om <"$WORK/ours.time"
  read -r pw pu ps pm <"$WORK/peer.time"
  printf '%-18s %9.2f %9.2f %9.2f %9.2f %11d %11d\n' "merge $n clips" "$ow" "$pw" \
    "$(echo "$ou + $os" | bc -l)" "$(echo "$pu + $ps" | bc -l)" "$om" "$pm"
done
