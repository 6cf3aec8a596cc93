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
    -metadata title="Tide song" -metadata artist="The Gulls" -metadata album="Low Water" "$work/media/tide.mp3"
  ffmpeg "${q[@]}" -f lavfi -i sine=frequency=330:duration=2 "$work/media/foghorn.wav"
  media=("$work/media/Holiday" "$work/media/tide.mp3" "$work/media/foghorn.wav")
fi

export DISPLAY=${SCREENSHOT_DISPLAY:-:97} QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
Xvfb "$DISPLAY" -screen 0 1320x860x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1.5
"$build/tests/gui/clipharbor_screenshots" "$out" "${media[@]}"
echo "screenshots in $out"
