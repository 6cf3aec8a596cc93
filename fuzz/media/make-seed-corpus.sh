#!/bin/sh
# Writes a small seed corpus for fuzz_media_boxes into DIR (default: ./corpus-media): tiny clips
# in each ISO flavour, tagged in every key space by ffmpeg and exiftool. Nothing here is committed.
set -eu
out=${1:-corpus-media}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
src="-f lavfi -i testsrc=size=16x16:rate=5 -f lavfi -i sine=frequency=440 -t 0.4 -c:v libx264 -c:a aac -b:a 16k"

ff $src -metadata title=T -metadata artist=A -metadata track=3/12 "$work/itunes.mp4"
ff $src -movflags +faststart -metadata title=T "$work/faststart.m4v"
ff $src -movflags use_metadata_tags -metadata com.apple.quicktime.creationdate=2019-05-12T10:20:30+0200 "$work/keys.mov"
ff $src -metadata title=T -metadata "location=+37.3318-122.0312+010.000/" -metadata date=2019 "$work/phone.3gp"
ff $src -movflags frag_keyframe+empty_moov "$work/fragmented.mp4"
ff -f lavfi -i sine=frequency=440 -t 0.4 -c:a aac -b:a 16k -metadata album=B "$work/audio.m4a"
ff -f lavfi -i testsrc=size=8x8 -frames:v 1 "$work/cover.jpg"
cp "$work/itunes.mp4" "$work/exiftool.mp4"
exiftool -q -overwrite_original -Keys:GPSCoordinates="37.3318, -122.0312, 10" \
  -UserData:GPSCoordinates="-33.86, 151.2, 5" -ItemList:CoverArt"<=$work/cover.jpg" \
  -UserData:DateTimeOriginal="2019:05:12 10:20:30" "$work/exiftool.mp4"
for f in "$work"/*.mp4 "$work"/*.m4v "$work"/*.mov "$work"/*.3gp "$work"/*.m4a; do
  cp "$f" "$out/"
done
echo "seed corpus in $out: $(ls "$out" | wc -l) files"
