#!/bin/bash
# Times, in one run and side by side, on a 1 GB MP4 made with ffmpeg in /tmp:
#   cp; clipharbor-cli rewrite changing the title (each copy strategy); ffmpeg -c copy -metadata;
#   exiftool -Title=
# and reading the metadata of 1,000 small MP4 files: our reader against exiftool -fast.
#
#   bench/media/run-media-bench.sh BUILD_DIR   (a build configured with -DCLIPHARBOR_BUILD_BENCH=ON,
#                                               release flags, targets clipharbor-cli bench_media_read)
set -euo pipefail
build=${1:?build folder}
cli=$build/cli/clipharbor-cli
reader=$build/bench/media/bench_media_read
inprocess=$build/bench/media/bench_media_rewrite
work=${BENCH_DIR:-/tmp/clipharbor-media-bench}
runs=${RUNS:-3}
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/clipharbor-bench-xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

big=$work/big.mp4
if [ ! -f "$big" ]; then
  echo "making a 1 GB MP4 in $work ..."
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 \
    -f lavfi -i sine=frequency=440 -t 20 -c:v libx264 -preset ultrafast -b:v 50M -c:a aac \
    "$work/piece.mp4"
  ffmpeg -hide_banner -loglevel error -y -stream_loop 10 -i "$work/piece.mp4" -c copy -map 0 \
    -metadata title=Original "$big"
  rm -f "$work/piece.mp4"
fi
ls -l "$big"
cat "$big" > /dev/null # page-cached, as a file just copied from a card is

now() { date +%s.%N; }
declare -A total
time_one() { # name command...
  local name=$1; shift
  rm -f "$work"/out-*
  sync
  local t0 t1
  t0=$(now)
  "$@" > /dev/null 2>&1
  t1=$(now)
  total[$name]="${total[$name]:-} $(echo "$t1 - $t0" | bc -l)"
}
for ((i = 0; i < runs; i++)); do
  time_one cp cp "$big" "$work/out-cp.mp4"
  time_one rewrite "$cli" rewrite "$big" "$work/out-ch.mp4" --set 'itsk/%A9nam=X'
  time_one rewrite-in-process "$inprocess" "$big" "$work/out-ip.mp4"
  time_one cli-start-up "$cli" --version
  time_one cp-again cp "$big" "$work/out-cp.mp4"
  time_one rewrite-readwrite env CLIPHARBOR_COPY_STRATEGY=readwrite "$cli" rewrite "$big" "$work/out-rw.mp4" --set 'itsk/%A9nam=X'
  time_one rewrite-copyrange env CLIPHARBOR_COPY_STRATEGY=copyrange "$cli" rewrite "$big" "$work/out-cr.mp4" --set 'itsk/%A9nam=X'
  time_one rewrite-unaligned env CLIPHARBOR_COPY_STRATEGY=copyrange-unaligned "$cli" rewrite "$big" "$work/out-cu.mp4" --set 'itsk/%A9nam=X'
  time_one ffmpeg ffmpeg -hide_banner -loglevel error -y -i "$big" -map 0 -c copy -metadata title=X "$work/out-ff.mp4"
  time_one exiftool exiftool -q -Title=X -o "$work/out-et.mp4" "$big"
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cpm=$(echo "${total[cp]} ${total[cp-again]}" | median)
echo
echo "changing the title of a 1 GB MP4 (median of $runs runs, seconds, ratio to cp):"
for name in cp rewrite rewrite-in-process cli-start-up rewrite-readwrite rewrite-copyrange rewrite-unaligned ffmpeg exiftool; do
  m=$(echo "${total[$name]}" | median)
  printf "  %-18s %7.3f s  %5.2fx\n" "$name" "$m" "$(echo "$m / $cpm" | bc -l)"
done
# The engine alone: the export's own time inside the process, without loading the program.
engine=""
for ((i = 0; i < runs; i++)); do
  rm -f "$work"/out-*; sync
  engine="$engine $("$inprocess" "$big" "$work/out-ip.mp4")"
done
m=$(echo "$engine" | median)
printf "  %-18s %7.3f s  %5.2fx   (inside the process)\n" "rewrite-engine" "$m" "$(echo "$m / $cpm" | bc -l)"
rm -f "$work"/out-*

small=$work/small
if [ ! -d "$small" ]; then
  mkdir -p "$small"
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi \
    -i sine=frequency=440 -t 1 -c:v libx264 -c:a aac -metadata title=Small -metadata artist=A "$small/seed.mp4"
  exiftool -q -overwrite_original -Keys:CreationDate="2019:05:12 10:20:30+02:00" "$small/seed.mp4"
  for ((i = 0; i < 1000; i++)); do cp "$small/seed.mp4" "$small/clip-$i.mp4"; done
  rm "$small/seed.mp4"
fi
cat "$small"/* > /dev/null
echo
echo "reading the metadata of 1,000 small MP4 files:"
echo -n "  clipharbor: "; "$reader" "$small"/*.mp4
t0=$(now); exiftool -fast -j -q "$small" > /dev/null; t1=$(now)
printf "  exiftool -fast: %.3f s, %.0f files/s\n" "$(echo "$t1 - $t0" | bc -l)" "$(echo "1000 / ($t1 - $t0)" | bc -l)"
