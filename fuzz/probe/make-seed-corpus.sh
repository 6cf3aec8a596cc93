#!/bin/sh
# Seed corpus for fuzz_probe_headers: the first 8 KiB of small MP3 (CBR, VBR with and without a
# Xing header, MPEG-2) and ADTS files made by ffmpeg.
#   fuzz/probe/make-seed-corpus.sh CORPUS_DIR
set -eu
out=${1:?corpus folder}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src="-f lavfi -i anoisesrc=d=0.3:a=0.3"
ffmpeg -v error -y $src -c:a libmp3lame -b:a 64k "$tmp/cbr.mp3"
ffmpeg -v error -y $src -c:a libmp3lame -q:a 9 "$tmp/vbr.mp3"
ffmpeg -v error -y $src -c:a libmp3lame -q:a 9 -write_xing 0 "$tmp/vbr-no-xing.mp3"
ffmpeg -v error -y $src -ar 22050 -c:a libmp3lame "$tmp/mpeg2.mp3"
ffmpeg -v error -y $src -c:a aac -f adts "$tmp/tone.aac"
for f in "$tmp"/*; do head -c 8192 "$f" > "$out/$(basename "$f")"; done
