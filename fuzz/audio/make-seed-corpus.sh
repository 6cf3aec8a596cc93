#!/bin/sh
# Seeds for fuzz_audio_tags: small tagged WAV, AIFF, FLAC, Ogg Vorbis and Opus files made by the
# tests' own fixture maker, each behind a choice byte of 0 (no header put in front).
set -e
out=${1:?usage: make-seed-corpus.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
maker="$here/../../tests/writers/own_format_audio.py"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for kind in wav-info-id3 wav-info aiff flac ogg opus; do
  case $kind in wav*) ext=wav ;; aiff) ext=aiff ;; *) ext=$kind ;; esac
  /usr/bin/python3 "$maker" make "$kind" "$tmp/$kind.$ext"
  for choice in 0 4 8 12 16 48; do
    printf "$(printf '\\%03o' $choice)" | cat - "$tmp/$kind.$ext" > "$out/$kind-$choice"
  done
done
