#!/bin/sh
# What the write safety costs a save: a batch of small MP3 and MP4 saves with ClipHarbor beside
# a plain `cp` of the same files (the floor), into an empty storage location and into one that
# already holds many files (the sweep for stale temporary files reads the folder once per run,
# and every output is checked against every listed file).
#
#   bench/writers/run-save-bench.sh build/release/cli/clipharbor-cli [COUNT]
set -eu
cli=$(realpath "$1")
count=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/full"

ffmpeg -loglevel error -f lavfi -i "sine=duration=2" -c:a libmp3lame -b:a 128k "$work/one.mp3"
ffmpeg -loglevel error -f lavfi -i "testsrc=size=160x120:rate=10:duration=2" \
    -f lavfi -i "sine=duration=2" -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$work/one.mp4"
i=0
while [ "$i" -lt "$count" ]; do
    cp "$work/one.mp3" "$work/src/a$i.mp3"
    cp "$work/one.mp4" "$work/src/v$i.mp4"
    : >"$work/full/other$i.dat"
    i=$((i + 1))
done

seconds() { # command...
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

for kind in mp3 mp4; do
    set -- "$work"/src/*."$kind"
    rm -rf "$work/out" && mkdir -p "$work/out"
    floor=$(seconds cp "$@" "$work/out")
    rm -rf "$work/out" && mkdir -p "$work/out"
    empty=$(seconds "$cli" --storage "$work/out" save --title Bench "$@")
    full=$(seconds "$cli" --storage "$work/full" save --title Bench "$@")
    printf '%s x%s: cp %ss, save into an empty folder %ss, into a folder of %s files %ss\n' \
        "$kind" "$count" "$floor" "$empty" "$count" "$full"
done
