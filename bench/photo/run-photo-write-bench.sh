#!/bin/sh
# Photo writes: 100 camera JPEGs (Olympus maker notes, GPS, IPTC and XMP on a 640x480 picture)
# written by clipharbor-cli photo-gps and photo-strip --remove all beside exiftool -o DIR doing
# the same, in one run; each tool writes into an empty folder of its own.
#   bench/photo/run-photo-write-bench.sh BUILD_DIR   (a release build)
set -eu
build=$(cd "${1:?build folder}" && pwd)
cli="$build/cli/clipharbor-cli"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos"

# The camera's metadata on a real-sized picture.
convert -size 640x480 plasma:steelblue-sandybrown -quality 85 "$work/seed.jpg"
exiftool -q -overwrite_original -TagsFromFile "$here/../../tests/photo/samples/OlympusE1.jpg" \
    -all:all "$work/seed.jpg"
exiftool -q -overwrite_original -GPSLatitude=33.86 -GPSLatitudeRef=S -GPSLongitude=151.21 \
    -GPSLongitudeRef=E -Keywords=one -ObjectName=Bench -XMP-dc:Title=Bench "$work/seed.jpg"
i=0
while [ $i -lt 100 ]; do cp "$work/seed.jpg" "$work/photos/photo$i.jpg"; i=$((i + 1)); done

now() { date +%s.%N; }
secs() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }
fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }

cd "$work/photos"
export QT_QPA_PLATFORM=offscreen
cat ./*.jpg > /dev/null # warm the page cache

fresh; t0=$(now)
"$cli" --storage "$work/out" photo-gps --latitude 48.8584 --longitude 2.2945 ./*.jpg > /dev/null
t1=$(now); ours=$(secs "$t0" "$t1"); n=$(ls "$work/out" | wc -l)
fresh; t0=$(now)
exiftool -q -o "$work/out/" -GPSLatitude=48.8584 -GPSLatitudeRef=N -GPSLongitude=2.2945 \
    -GPSLongitudeRef=E ./*.jpg
t1=$(now); theirs=$(secs "$t0" "$t1")
echo "photo-gps:                 $ours s for $n photos; exiftool -o DIR: $theirs s"
echo "$ours $theirs" | awk '{ printf "  speed-up: %.1fx (keep at least 3.9x)\n", $2 / $1 }'

fresh; t0=$(now)
"$cli" --storage "$work/out" photo-strip --remove all ./*.jpg > /dev/null
t1=$(now); ours=$(secs "$t0" "$t1"); n=$(ls "$work/out" | wc -l)
fresh; t0=$(now)
exiftool -q -o "$work/out/" -all= ./*.jpg
t1=$(now); theirs=$(secs "$t0" "$t1")
echo "photo-strip --remove all:  $ours s for $n photos; exiftool -all= -o DIR: $theirs s"
echo "$ours $theirs" | awk '{ printf "  speed-up: %.1fx (keep at least 1.8x)\n", $2 / $1 }'
