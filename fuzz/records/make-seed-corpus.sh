#!/bin/sh
# Seed corpus for fuzz_record_readers and fuzz_ffmpeg_index: small files of every kind made by
# ffmpeg, each behind the byte that chooses the extension it is read under (the targets' lists).
#   fuzz/records/make-seed-corpus.sh CORPUS_DIR [records|ffmpeg]
set -eu
out=${1:?corpus folder}
target=${2:-records}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
tone="-f lavfi -i sine=d=0.3:sample_rate=8000"
video="-f lavfi -i testsrc=d=0.3:s=32x24:r=5"
make() { ffmpeg -v error -y "$@"; }
make $tone -c:a libmp3lame -metadata title=T -metadata date=2021-05-06 -id3v2_version 4 "$work/a.mp3"
make $tone -c:a libmp3lame -write_xing 1 "$work/b.mp3"
make $tone -metadata title=T "$work/a.wav"
make $tone -metadata title=T "$work/a.aiff"
make $tone -metadata title=T "$work/a.flac"
make $tone -c:a libvorbis -metadata title=T "$work/a.ogg"
make $tone -c:a libopus -ar 48000 "$work/a.opus"
make $tone -c:a aac -metadata title=T "$work/a.m4a"
make $video $tone -c:v libx264 -c:a aac -metadata title=T -metadata location=+48.85+002.29/ "$work/a.mp4"
make $video -c:v libx264 -metadata creation_time=2021-05-06T07:08:09Z "$work/a.mov"
make $tone -c:a wmav2 -metadata title=T "$work/a.wma"
make $video $tone -c:v libx264 -c:a aac "$work/a.mkv"
make $video -c:v mpeg4 "$work/a.avi"
make $tone -c:a aac -f adts "$work/a.aac"
make $tone -c:a ac3 -ar 48000 "$work/a.ac3"
make $video -c:v mpeg2video -f mpegts "$work/a.ts"
make $video -c:v flv "$work/a.flv"
if [ "$target" = records ]; then
  order="mp3 wav aiff flac ogg opus m4a mp4 mov m4v wma mkv avi caf 3gp mxf"
else
  order="mp3 aac ac3 ogg mkv avi flv ts mpg wma amr au"
fi
for f in "$work"/*; do
  ext=${f##*.}
  i=0
  for e in $order; do
    if [ "$e" = "$ext" ]; then
      { printf "\\$(printf %03o $i)"; cat "$f"; } > "$out/$(basename "$f")"
    fi
    i=$((i + 1))
  done
done
