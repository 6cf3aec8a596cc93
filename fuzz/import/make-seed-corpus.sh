#!/bin/sh
# Seed corpus for fuzz_import_tags: small tagged MP3, AIFF and CAF files made by ffmpeg.
#   fuzz/import/make-seed-corpus.sh CORPUS_DIR
set -eu
out=${1:?corpus folder}
mkdir -p "$out"
tags="-metadata title=Title -metadata artist=Artist -metadata track=7 -metadata comment=Notes"
for v in 3 4; do
    ffmpeg -v error -y -f lavfi -i sine=d=0.05 $tags -id3v2_version $v "$out/v$v.mp3"
done
ffmpeg -v error -y -f lavfi -i sine=d=0.05 $tags -write_id3v2 1 "$out/song.aiff"
ffmpeg -v error -y -f lavfi -i sine=d=0.05 $tags "$out/song.caf"
