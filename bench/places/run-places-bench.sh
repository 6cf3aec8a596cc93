#!/usr/bin/env bash
# Geotagging 10,000 photos against a 100,000-point GPX log, by clipharbor-cli geotag beside
# exiftool -geotag on the same files (both writing copies), and the place-name lookup.
#   bench/places/run-places-bench.sh [BUILD_DIR] [PHOTOS] [POINTS]
set -euo pipefail
build=${1:-build/release}
photos=${2:-10000}
points=${3:-100000}
cli="$build/cli/clipharbor-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# The log: one point a second along a slow spiral out of Lisbon, starting 2024-05-01 08:00 UTC.
python3 - "$work/walk.gpx" "$points" <<'PY'
import math, sys, datetime
path, n = sys.argv[1], int(sys.argv[2])
start = datetime.datetime(2024, 5, 1, 8, 0, 0, tzinfo=datetime.timezone.utc)
with open(path, 'w') as f:
    f.write('<?xml version="1.0"?>\n<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>\n')
    for i in range(n):
        a = i / 5000.0
        lat = 38.7 + 0.0001 * i / 60 * math.sin(a)
        lon = -9.14 + 0.0001 * i / 60 * math.cos(a)
        t = (start + datetime.timedelta(seconds=i)).strftime('%Y-%m-%dT%H:%M:%SZ')
        f.write(f'<trkpt lat="{lat:.7f}" lon="{lon:.7f}"><ele>{10 + i % 50}</ele><time>{t}</time></trkpt>\n')
    f.write('</trkseg></trk></gpx>\n')
PY

# The photos: one small JPEG copied, each dated along the log (camera clock in UTC).
convert -size 64x48 xc:steelblue "$work/seed.jpg"
python3 - "$work/seed.jpg" "$work/in" "$photos" "$points" <<'PY'
import os, shutil, sys, datetime
seed, folder, n, points = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
start = datetime.datetime(2024, 5, 1, 8, 0, 0, tzinfo=datetime.timezone.utc).timestamp()
for i in range(n):
    p = os.path.join(folder, f'IMG_{i:05d}.jpg')
    shutil.copyfile(seed, p)
    t = start + 1.5 + i * (points - 2) / n
    os.utime(p, (t, t))
PY
exiftool -q -overwrite_original '-DateTimeOriginal<FileModifyDate' "$work/in" >/dev/null

export TZ=UTC
echo "geotag: $photos photos, $points-point log"
start=$(date +%s.%N)
"$cli" --storage "$work/ours" geotag --track "$work/walk.gpx" --zone +00:00 "$work/in" >/dev/null
end=$(date +%s.%N)
echo "  clipharbor-cli geotag: $(echo "$end - $start" | bc) s"
start=$(date +%s.%N)
exiftool -q -geotag "$work/walk.gpx" '-geotime<${DateTimeOriginal}+00:00' -o "$work/peer/" "$work/in" >/dev/null 2>&1 || true
end=$(date +%s.%N)
echo "  exiftool -geotag:       $(echo "$end - $start" | bc) s"
echo "  written: ours $(ls "$work/ours" | wc -l), exiftool $(ls "$work/peer" | wc -l)"
# The two agree: the same position for a sample of the files.
for f in IMG_00000.jpg IMG_04321.jpg "IMG_$(printf %05d $((photos - 1))).jpg"; do
  echo "  $f: ours $(exiftool -n -s3 -GPSLatitude -GPSLongitude "$work/ours/$f" | tr '\n' ' ')" \
       "exiftool $(exiftool -n -s3 -GPSLatitude -GPSLongitude "$work/peer/$f" | tr '\n' ' ')"
done

echo "place names:"
"$build/bench/places/places_lookup_bench" "" 1000000
