#!/bin/sh
# Seed corpus for fuzz_id3_writer: the frame-rich MP3 fixtures of the MP3 tests (mutagen), cut
# to their first 16 KiB.
#   fuzz/id3/make-seed-corpus.sh CORPUS_DIR
set -eu
out=${1:?corpus folder}
here=$(dirname "$0")
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -v error -y -f lavfi -i sine=d=0.1 -c:a libmp3lame -id3v2_version 0 -write_xing 0 "$tmp/base.mp3"
for kind in v24 v23 v22 v1only tails compressed; do
    /usr/bin/python3 "$here/../../tests/mp3/mp3_tags.py" make $kind "$tmp/base.mp3" "$tmp/$kind.mp3"
    head -c 16384 "$tmp/$kind.mp3" > "$out/$kind"
done
