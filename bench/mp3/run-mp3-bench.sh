#!/bin/bash
# Times, in one run and side by side, on a 48 MB MP3 (20 minutes at 320 kbit/s) with a
# frame-rich ID3v2.4 tag made by tests/mp3/mp3_tags.py in /tmp:
#   cp; cp and fsync (the writer syncs its copy before the rename); clipharbor-cli save --title;
#   clipharbor-cli remove; mutagen changing the title of a copy; ffmpeg -c copy -metadata title=
#
#   bench/mp3/run-mp3-bench.sh BUILD_DIR   (release flags, targets clipharbor-cli clipharbor_ffmpeg)
set -euo pipefail
build=${1:?build folder}
cli=$build/cli/clipharbor-cli
here=$(cd "$(dirname "$0")" && pwd)
work=${BENCH_DIR:-/tmp/clipharbor-mp3-bench}
runs=${RUNS:-5}
mkdir -p "$work/out"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/clipharbor-bench-xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

big=$work/big.mp3
if [ ! -f "$big" ]; then
  echo "making a 48 MB MP3 in $work ..."
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=d=1200 -c:a libmp3lame -b:a 320k \
    -id3v2_version 0 "$work/plain.mp3"
  /usr/bin/python3 "$here/../../tests/mp3/mp3_tags.py" make v24 "$work/plain.mp3" "$big"
  rm -f "$work/plain.mp3"
fi
ls -l "$big"
cat "$big" > /dev/null

now() { date +%s.%N; }
declare -A total
time_one() { # name command...
  local name=$1; shift
  rm -f "$work"/out/* "$work"/copy.mp3
  sync
  local t0 t1
  t0=$(now)
  "$@" > /dev/null 2>&1
  t1=$(now)
  total[$name]="${total[$name]:-} $(echo "$t1 - $t0" | bc -l)"
}
fsync_copy='cp "$1" "$2" && /usr/bin/python3 -c "import os,sys; os.fsync(os.open(sys.argv[1], os.O_RDONLY))" "$2"'
mutagen_title='cp "$1" "$2" && /usr/bin/python3 -c "import sys; from mutagen.id3 import ID3, TIT2; t = ID3(sys.argv[1]); t.add(TIT2(encoding=3, text=[\"X\"])); t.save()" "$2"'
for ((i = 0; i < runs; i++)); do
  time_one cp cp "$big" "$work/out/cp.mp3"
  time_one cp+fsync sh -c "$fsync_copy" sh "$big" "$work/out/cp.mp3"
  time_one cli-start-up "$cli" --version
  time_one save "$cli" --storage "$work/out" save --title X "$big"
  time_one remove "$cli" --storage "$work/out" remove "$big"
  time_one mutagen sh -c "$mutagen_title" sh "$big" "$work/copy.mp3"
  time_one ffmpeg ffmpeg -hide_banner -loglevel error -y -i "$big" -map 0 -c copy -metadata title=X "$work/out/ff.mp3"
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
cpm=$(echo "${total[cp]}" | median)
echo
echo "changing the title of a 48 MB MP3 (median of $runs runs, seconds, ratio to cp):"
for name in cp cp+fsync cli-start-up save remove mutagen ffmpeg; do
  m=$(echo "${total[$name]}" | median)
  printf '  %-14s %8.3f  %6.1fx\n' "$name" "$m" "$(echo "$m / $cpm" | bc -l)"
done
