#!/bin/sh
# Writes a seed corpus for fuzz_photo into DIR (default: ./corpus-photo): the camera samples of
# the tests and small pictures ImageMagick and exiftool make (JPEG with GPS, IPTC, XMP and a
# thumbnail in both byte orders, TIFF, PNG). Nothing here is committed.
set -eu
out=${1:-corpus-photo}
here=$(dirname "$0")
mkdir -p "$out"
cp "$here"/../../tests/photo/samples/*.jpg "$out"/
for f in plain.jpg big.jpg shot.tif shot.png; do
  convert -size 16x12 gradient:red-blue "$out/$f"
done
exiftool -q -m -overwrite_original -Make=Acme -GPSLatitude=10 -GPSLatitudeRef=N \
  -IPTC:ObjectName=Harbour -XMP-dc:Title=Harbour -DateTimeOriginal='2019:01:02 03:04:05' \
  "$out/plain.jpg" "$out/shot.tif" "$out/shot.png"
exiftool -q -m -overwrite_original -ExifByteOrder=Big-endian -Make=Acme -Artist=Ann "$out/big.jpg"
echo "seed corpus in $out: $(ls "$out" | wc -l) files"
