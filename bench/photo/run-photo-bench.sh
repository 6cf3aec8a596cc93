#!/bin/sh
# Photo properties: 1,000 small JPEGs with EXIF, GPS and IPTC data, read by clipharbor-cli
# photo-info (properties, property tree and detail fields of every photo, as the Photos page
# reads them) beside exiftool -fast -j over the same files, in one run.
#   bench/photo/run-photo-bench.sh BUILD_DIR   (a release build)
set -eu
build=$(cd "${1:?build folder}" && pwd)
cli="$build/cli/clipharbor-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"

convert -size 640x480 plasma:steelblue-sandybrown -quality 85 "$work/seed.jpg"
exiftool -q -overwrite_original -Make=Bench -Model="Cam 1" -Artist="Bench" \
    -ImageDescription="A bench photo" -ExifIFD:CreateDate="2024:05:06 10:11:12" -ISO=200 \
    -ExposureTime=0.004 -FNumber=8 -GPSLatitude=33.86 -GPSLatitudeRef=S -GPSLongitude=151.21 \
    -GPSLongitudeRef=E -GPSAltitude=12 -GPSTimeStamp=10:11:12 -GPSDateStamp=2024:05:06 \
    -Keywords=one -Keywords=two -ObjectName="Bench" "$work/seed.jpg"
i=0
while [ $i -lt 1000 ]; do cp "$work/seed.jpg" "$work/photos/photo$i.jpg"; i=$((i + 1)); done

now() { date +%s.%N; }
secs() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }

cd "$work/photos"
export QT_QPA_PLATFORM=offscreen
"$cli" --json photo-info ./*.jpg > /dev/null 2>&1 # warm the page cache
exiftool -fast -j ./*.jpg > /dev/null
t0=$(now); "$cli" --json photo-info ./*.jpg > "$work/ours.json" 2>/dev/null; t1=$(now)
t2=$(now); exiftool -fast -j ./*.jpg > "$work/exiftool.json"; t3=$(now)
ours=$(secs "$t0" "$t1")
theirs=$(secs "$t2" "$t3")
echo "clipharbor-cli photo-info: $ours s for $(grep -c '"latitude": "-33.86"' "$work/ours.json") photos"
echo "exiftool -fast -j:         $theirs s for $(grep -c '"SourceFile"' "$work/exiftool.json") photos"
echo "$ours $theirs" | awk '{ printf "speed-up: %.1fx (goal 5x)\n", $2 / $1 }'
