#!/bin/sh
# Seed corpus for fuzz_media_kinds: a file name, a NUL, then the first bytes of a file of that
# kind (or of another kind, as a mislabelled file has).
#   fuzz/kinds/make-seed-corpus.sh CORPUS_DIR
set -eu
out=${1:?corpus folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
tone="-f lavfi -i sine=d=0.1:sample_rate=8000"
video="-f lavfi -i testsrc=d=0.2:s=16x16:r=5"
ffmpeg -v error -y $tone -c:a libmp3lame "$work/a.mp3"
ffmpeg -v error -y $tone "$work/a.wav"
ffmpeg -v error -y $tone "$work/a.aiff"
ffmpeg -v error -y $tone "$work/a.flac"
ffmpeg -v error -y $tone -c:a libvorbis "$work/a.ogg"
ffmpeg -v error -y $video -c:v libx264 "$work/a.mp4"
ffmpeg -v error -y $video -c:v libx264 "$work/a.mkv"
ffmpeg -v error -y $tone -c:a wmav2 "$work/a.wma"
n=0
for f in "$work"/*; do
  for name in "$(basename "$f")" "clip.mov" "song.wav" "photo.JPG" "notes.txt"; do
    n=$((n + 1))
    { printf '%s\0' "$name"; head -c 512 "$f"; } > "$out/seed-$n"
  done
done
