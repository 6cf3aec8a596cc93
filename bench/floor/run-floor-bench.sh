#!/bin/bash
# The speed table of docs/performance.md, one row at a time, each timed side by side in one run
# beside its floor (cp) and the peer tools that are installed (AtomicParsley, ffmpeg, exiftool,
# mediainfo), as medians of RUNS runs. The machine may be shared: read the ratios, not the seconds.
#
#   bench/floor/run-floor-bench.sh BUILD_DIR [ROW...]
#
# ROW is one of big-mp4 big-mov small-save list list-json compress compress-uneven (all when none
# is given).
# BASE_CLI=path/to/an/older/clipharbor-cli adds that build's figures beside this one's (set
# BASE_FFMPEG_MODULE to its libclipharbor_ffmpeg.so when it is not in its own build tree).
# Fixtures are made once in BENCH_DIR (default /tmp/clipharbor-floor-bench): a 1 GB MP4 with the
# movie box last, a 1 GB MOV with it first, a 5 MB MP4, folders of 1,000, 10,000 and 100,000
# small files (hard links of a few seeds), eight 10-second 720p clips and a 40-second one. Remove
# it afterwards.
set -euo pipefail
build=${1:?build folder}
shift
rows=("$@")
[ ${#rows[@]} -eq 0 ] && rows=(big-mp4 big-mov small-save list list-json compress compress-uneven)
cli=$(realpath "$build/cli/clipharbor-cli")
base=${BASE_CLI:-}
work=${BENCH_DIR:-/tmp/clipharbor-floor-bench}
runs=${RUNS:-5}
mkdir -p "$work/out"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/clipharbor-bench-xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
have() { command -v "$1" > /dev/null 2>&1; }
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
base_run=(env ${BASE_FFMPEG_MODULE:+CLIPHARBOR_FFMPEG_MODULE=$BASE_FFMPEG_MODULE} "$base")

# --- fixtures ---------------------------------------------------------------------------------
make_big() {
  [ -f "$work/big.mp4" ] && [ -f "$work/big.mov" ] && [ -f "$work/small.mp4" ] && return
  echo "making the 1 GB fixtures in $work ..."
  ff -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i sine=frequency=440 -t 20 \
    -c:v libx264 -preset ultrafast -b:v 50M -c:a aac "$work/piece.mp4"
  ff -stream_loop 10 -i "$work/piece.mp4" -map 0 -c copy -metadata title=Original "$work/big.mp4"
  ff -stream_loop 10 -i "$work/piece.mp4" -map 0 -c copy -movflags +faststart -metadata title=Original \
    "$work/big.mov"
  ff -i "$work/piece.mp4" -t 1.1 -map 0 -c copy -metadata title=Small "$work/small.mp4"
  rm -f "$work/piece.mp4"
}
make_many() { # COUNT: a folder of COUNT small files, hard links of four seeds
  local count=$1 dir=$work/files-$1
  [ -d "$dir" ] && return
  mkdir -p "$work/seeds" "$dir.tmp"
  if [ ! -f "$work/seeds/clip.mp4" ]; then
    ff -f lavfi -i testsrc=d=1:s=160x120:r=10 -f lavfi -i sine=d=1 -c:v libx264 -c:a aac \
      -metadata title=Clip -metadata artist=Bench "$work/seeds/clip.mp4"
    ff -f lavfi -i testsrc=d=1:s=160x120:r=10 -f lavfi -i sine=d=1 -c:v libx264 -c:a aac \
      -metadata title=Clip "$work/seeds/clip.mov"
    ff -f lavfi -i sine=d=1 -c:a aac -metadata title=Song -metadata album=Bench "$work/seeds/song.m4a"
    ff -f lavfi -i sine=d=1 -metadata title=Song -metadata album=Bench "$work/seeds/song.mp3"
  fi
  local seeds=("$work"/seeds/*) i
  for ((i = 0; i < count; i++)); do
    local s=${seeds[$((i % ${#seeds[@]}))]}
    ln "$s" "$dir.tmp/f$i.${s##*.}"
  done
  mv "$dir.tmp" "$dir"
}
make_clips() {
  [ -f "$work/clips/clip7.mp4" ] && return
  mkdir -p "$work/clips"
  local i
  for ((i = 0; i < 8; i++)); do
    ff -f lavfi -i "testsrc2=size=1280x720:rate=30" -f lavfi -i "sine=frequency=$((300 + 50 * i))" -t 10 \
      -c:v libx264 -preset ultrafast -b:v 8M -c:a aac "$work/clips/clip$i.mp4"
  done
}

# --- timing -----------------------------------------------------------------------------------
declare -A times
now() { date +%s%N; }
time_one() { # NAME COMMAND... : one run, into times[NAME] (seconds)
  local name=$1
  shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  local t0 t1
  t0=$(now)
  "$@" > /dev/null 2>&1 || echo "  ($name failed)" >&2
  t1=$(now)
  times[$name]="${times[$name]:-} $(((t1 - t0) / 1000))"
}
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
report() { # FLOOR NAME... : medians and ratios to FLOOR
  local floor=$1 f
  shift
  f=$(echo "${times[$floor]}" | median)
  for name in "$floor" "$@"; do
    [ -n "${times[$name]:-}" ] || continue
    local m
    m=$(echo "${times[$name]}" | median)
    awk -v n="$name" -v m="$m" -v f="$f" 'BEGIN { printf "  %-34s %9.3f s  %6.2fx\n", n, m / 1e6, m / f }'
  done
  times=()
}

# --- rows -------------------------------------------------------------------------------------
title_rows() { # FILE EXT LABEL
  local big=$1 ext=$2
  cat "$big" > /dev/null
  local names=()
  for ((i = 0; i < runs; i++)); do
    time_one cp cp "$big" "$work/out/c.$ext"
    time_one "rewrite" "$cli" rewrite "$big" "$work/out/r.$ext" --set 'itsk/%A9nam=X'
    time_one "rewrite, copy not aligned" env CLIPHARBOR_COPY_STRATEGY=copyrange-unaligned \
      "$cli" rewrite "$big" "$work/out/r.$ext" --set 'itsk/%A9nam=X'
    time_one "rewrite, read/write loop" env CLIPHARBOR_COPY_STRATEGY=readwrite \
      "$cli" rewrite "$big" "$work/out/r.$ext" --set 'itsk/%A9nam=X'
    time_one "save" "$cli" --storage "$work/out" save --title X "$big"
    [ "$ext" = mov ] && time_one "convert to MOV" "$cli" --storage "$work/out" convert --to mov "$big"
    if [ -n "$base" ]; then
      time_one "before: rewrite" "${base_run[@]}" rewrite "$big" "$work/out/r.$ext" --set 'itsk/%A9nam=X'
      time_one "before: save" "${base_run[@]}" --storage "$work/out" save --title X "$big"
      [ "$ext" = mov ] && time_one "before: convert to MOV" "${base_run[@]}" --storage "$work/out" convert --to mov "$big"
    fi
    time_one cp-again cp "$big" "$work/out/c.$ext"
    have AtomicParsley && time_one AtomicParsley AtomicParsley "$big" --title X -o "$work/out/a.$ext"
    time_one ffmpeg ffmpeg -hide_banner -loglevel error -y -i "$big" -map 0 -c copy -metadata title=X "$work/out/f.$ext"
    have exiftool && time_one exiftool exiftool -q -Title=X -o "$work/out/e.$ext" "$big"
  done
  times[cp]="${times[cp]} ${times[cp-again]}"
  unset 'times[cp-again]'
  report cp "rewrite" "rewrite, copy not aligned" "rewrite, read/write loop" "save" "convert to MOV" \
    "before: rewrite" "before: save" "before: convert to MOV" AtomicParsley ffmpeg exiftool
}

row_big_mp4() {
  make_big
  echo "title save into a copy, 1 GB MP4, movie box last (median of $runs, ratio to cp):"
  title_rows "$work/big.mp4" mp4
}
row_big_mov() {
  make_big
  echo "title save into a copy, 1 GB MOV, movie box first (median of $runs, ratio to cp):"
  title_rows "$work/big.mov" mov
}
row_small_save() {
  make_big
  local small=$work/small.mp4
  echo "one 5 MB MP4, one command (median of $((runs * 4)), ratio to cp):"
  for ((i = 0; i < runs * 4; i++)); do
    time_one cp cp "$small" "$work/out/c.mp4"
    time_one save "$cli" --storage "$work/out" save --title X "$small"
    time_one rewrite "$cli" rewrite "$small" "$work/out/r.mp4" --set 'itsk/%A9nam=X'
    if [ -n "$base" ]; then
      time_one "before: save" "${base_run[@]}" --storage "$work/out" save --title X "$small"
      time_one "before: rewrite" "${base_run[@]}" rewrite "$small" "$work/out/r.mp4" --set 'itsk/%A9nam=X'
    fi
    have AtomicParsley && time_one AtomicParsley AtomicParsley "$small" --title X -o "$work/out/a.mp4"
    time_one ffmpeg ffmpeg -hide_banner -loglevel error -y -i "$small" -map 0 -c copy -metadata title=X "$work/out/f.mp4"
    have exiftool && time_one exiftool exiftool -q -Title=X -o "$work/out/e.mp4" "$small"
  done
  report cp save rewrite "before: save" "before: rewrite" AtomicParsley ffmpeg exiftool
}

rate_line() { # NAME COUNT
  [ -n "${times[$1]:-}" ] || return 0
  local m
  m=$(echo "${times[$1]}" | median)
  awk -v n="$1" -v m="$m" -v c="$2" 'BEGIN { printf "  %-34s %9.3f s  %8.0f files/s\n", n, m / 1e6, c * 1e6 / m }'
}
row_list() {
  local count cores
  for count in 1000 10000; do
    make_many $count
    local dir=$work/files-$count
    cat "$dir"/* > /dev/null
    for cores in all 2; do
      local pin=()
      [ "$cores" = 2 ] && pin=(taskset -c 0,1)
      for ((i = 0; i < runs; i++)); do
        time_one list "${pin[@]}" "$cli" list "$dir"
        [ -n "$base" ] && time_one "before: list" "${pin[@]}" "${base_run[@]}" list "$dir"
        if [ "$count" = 1000 ]; then
          have exiftool && time_one "exiftool -fast" "${pin[@]}" exiftool -fast -j -q "$dir"
          have mediainfo && time_one mediainfo "${pin[@]}" mediainfo --Output=JSON "$dir"
        fi
      done
      echo "list $count files, $cores cores (median of $runs):"
      for name in list "before: list" "exiftool -fast" mediainfo; do rate_line "$name" $count; done
      times=()
    done
  done
}
peak() { # COMMAND... : prints "seconds peak-MB"
  /usr/bin/time -f '%e %M' "$@" 2>&1 > /dev/null | tail -1 | awk '{ printf "%.2f s, %.0f MB peak", $1, $2 / 1024 }'
}
row_list_json() {
  make_many 100000
  local dir=$work/files-100000
  echo "list --json, 100,000 files (seconds, peak resident memory):"
  echo "  clipharbor-cli --json list:        $(peak "$cli" --json list "$dir")"
  [ -n "$base" ] && echo "  before: clipharbor-cli --json list: $(peak "${base_run[@]}" --json list "$dir")"
  echo "  clipharbor-cli list (table):       $(peak "$cli" list "$dir")"
  [ -n "$base" ] && echo "  before: clipharbor-cli list:       $(peak "${base_run[@]}" list "$dir")"
  if have mediainfo; then
    make_many 10000
    echo "  mediainfo, 10,000 files:           $(peak mediainfo --Output=JSON "$work/files-10000")"
  fi
}
compress_batch() { # LABEL CLIP... : the batch beside xargs -P8 ffmpeg
  local label=$1
  shift
  local clips=("$@")
  echo "compress $label in one batch (median of $runs, ratio to xargs -P8 ffmpeg):"
  # The medium preset's settings (platform/ffmpeg/PresetTable.cpp) for the ffmpeg tool.
  peer() {
    printf '%s\n' "${clips[@]}" | xargs -P8 -I{} sh -c \
      'ffmpeg -hide_banner -loglevel error -y -i "$1" -vf scale=1280:720:flags=bicubic,format=yuv420p -c:v libx264 -preset fast -profile:v high -crf 23 -c:a aac -b:a 128k -ac 2 "$2/$(basename "$1")"' \
      _ {} "$work/out"
  }
  for ((i = 0; i < runs; i++)); do
    time_one "xargs -P8 ffmpeg" peer
    time_one compress "$cli" --storage "$work/out" compress --quality medium "${clips[@]}"
    [ -n "$base" ] && time_one "before: compress" "${base_run[@]}" --storage "$work/out" compress --quality medium "${clips[@]}"
  done
  report "xargs -P8 ffmpeg" compress "before: compress"
}
row_compress() {
  make_clips
  compress_batch "8 clips" "$work"/clips/clip?.mp4
}
# The tail of a batch: one clip four times as long as the seven others, which end first.
row_compress_uneven() {
  make_clips
  if [ ! -f "$work/clips/long.mp4" ]; then
    ff -f lavfi -i "testsrc2=size=1280x720:rate=30" -f lavfi -i "sine=frequency=250" -t 40 \
      -c:v libx264 -preset ultrafast -b:v 8M -c:a aac "$work/clips/long.mp4"
  fi
  compress_batch "8 clips, one 40 s and seven 10 s" "$work/clips/long.mp4" "$work"/clips/clip[1-7].mp4
}

for row in "${rows[@]}"; do
  "row_${row//-/_}"
  echo
done
