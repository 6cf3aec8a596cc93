#!/usr/bin/env bash
# Photographs the main window under Xvfb in the states users see first (empty, menus open,
# preferences, photos, and with generated media imported and selected) and writes the pictures
# to build/screenshots/. Needs Xvfb, ImageMagick and the ffmpeg tool (scripts/packages.txt).
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build/gui)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/gui}
out=build/screenshots
if [[ ! -d "$build" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target clipharbor_screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "${xvfb:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A private home: a stored storage location (so the first-start web page does not open) and a
# few generated media files, one of them located in the southern and western hemispheres.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$XDG_CONFIG_HOME/Larkspan" "$work/media/Holiday"
cat > "$XDG_CONFIG_HOME/Larkspan/clipharbor.ini" <<CONF
[General]
storagePath=$work/home/Videos/com.Larkspan.clipharbor
fontName=Lucida Grande
fontsize=14
CONF
media=()
if command -v ffmpeg >/dev/null; then
  q=(-hide_banner -loglevel error -y)
  ffmpeg "${q[@]}" -f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440 -t 4 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -metadata title="Harbour at dawn" -metadata artist="Mara Keel" \
    -metadata location="-33.0458-071.6197/" "$work/media/Holiday/harbour.mp4"
  ffmpeg "${q[@]}" -f lavfi -i testsrc=size=640x360:rate=30 -t 2 -c:v libx264 -pix_fmt yuv420p \
    -metadata title="Pier walk" "$work/media/Holiday/pier.mov"
  ffmpeg "${q[@]}" -f lavfi -i sine=frequency=660:duration=3 -c:a libmp3lame -b:a 192k \
    -metadata title="Tide song" -metadata artist="The Gulls" -metadata album="Low Water" -metadata album_artist="Various Artists" -metadata track="3/12" -metadata disc="1/2" -metadata genre="Folk" "$work/media/tide.mp3"
  ffmpeg "${q[@]}" -f lavfi -i sine=frequency=330:duration=2 "$work/media/foghorn.wav"
  media=("$work/media/Holiday" "$work/media/tide.mp3" "$work/media/foghorn.wav")
fi
# Two photos in the imported folder, which the folder import hands to the Photos page: one
# located south and west, with camera and IPTC fields, one without any GPS data.
if command -v convert >/dev/null && command -v exiftool >/dev/null; then
  convert -size 1200x800 plasma:steelblue-sandybrown -blur 0x2 "$work/media/Holiday/valparaiso.jpg"
  exiftool -q -overwrite_original -Make="Larkspan" -Model="Field 7" -Artist="Mara Keel" \
    -ImageDescription="Boats in the bay" -Copyright="(c) Mara Keel" -UserComment="Morning light" \
    -CreateDate="2024:03:09 07:41:12" -ISO=200 -ExposureTime=1/250 -FNumber=8 \
    -GPSLatitude=33.0458 -GPSLatitudeRef=S -GPSLongitude=71.6197 -GPSLongitudeRef=W \
    -GPSAltitude=41.5 -GPSAltitudeRef#=0 -GPSDateStamp=2024:03:09 -GPSTimeStamp=10:41:12 \
    -Keywords=harbour -Keywords=boats -ObjectName="Valparaiso bay" "$work/media/Holiday/valparaiso.jpg"
  convert -size 900x600 gradient:darkorange-midnightblue "$work/media/Holiday/dusk.png"
fi

# XMP sidecars beside the videos for the XMP import: one with a title, date and southern
# position, one without a video.
if command -v exiftool >/dev/null && [[ -f "$work/media/Holiday/harbour.mp4" ]]; then
  exiftool -q -o "$work/media/Holiday/harbour.xmp" -XMP-dc:Title="Harbour at dawn, from the pier" \
    -XMP-photoshop:DateCreated="2024:03:09 07:41:12-03:00" -XMP-exif:GPSLatitude=-33.0458 \
    -XMP-exif:GPSLongitude=-71.6197 -XMP-dc:Subject=harbour -XMP-dc:Subject=boats
  exiftool -q -o "$work/media/Holiday/lighthouse.xmp" -XMP-dc:Title="Lighthouse"
fi
# A memory card: a folder that libgphoto2's "Directory Browse" driver opens as a camera, named by
# CLIPHARBOR_CAMERA_PORT (autodetection finds no folders).
if command -v convert >/dev/null; then
  mkdir -p "$work/card/DCIM/100LARK" "$work/card/DCIM/101LARK"
  convert -size 640x480 plasma:seagreen-khaki "$work/card/DCIM/100LARK/IMG_0001.JPG"
  convert -size 640x480 gradient:gold-firebrick "$work/card/DCIM/100LARK/IMG_0002.JPG"
  convert -size 640x480 plasma:slateblue-wheat "$work/card/DCIM/101LARK/IMG_0001.JPG"
  if command -v ffmpeg >/dev/null; then
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 -t 1 \
      -c:v libx264 -pix_fmt yuv420p "$work/card/DCIM/101LARK/MVI_0003.MOV"
  fi
  export CLIPHARBOR_CAMERA_PORT="disk:$work/card"
fi

# Xvfb picks a free display and writes its number, so that runs side by side never photograph
# each other's windows.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
sleep 1
"$build/tests/gui/clipharbor_screenshots" "$out" "${media[@]}"
echo "screenshots in $out"
