#!/bin/sh
# Own-format audio saves: changing the title of a 10-minute stereo WAV (106 MB) and its FLAC
# beside their floor (`cp`) and peer tools (`ffmpeg -c copy -metadata`, `metaflac`), and a remove.
# Usage: bench/audio/run-audio-bench.sh CLI   (a Release build's clipharbor-cli)
set -e
cli=${1:?usage: run-audio-bench.sh path/to/clipharbor-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out"
ffmpeg -v error -f lavfi -i "sine=frequency=440:duration=600:sample_rate=44100" -ac 2 \
  -metadata title=T -metadata artist=A "$work/src/big.wav"
ffmpeg -v error -i "$work/src/big.wav" "$work/src/big.flac"
run() { # label command...
  label=$1; shift
  rm -f "$work"/out/*
  sync
  /usr/bin/time -f "$label: %e s, %M KB" "$@" >/dev/null 2>"$work/time" || true
  tail -n 1 "$work/time"
}
for f in big.wav big.flac; do
  run "cp $f" cp "$work/src/$f" "$work/out/$f"
  run "clipharbor save --title $f" "$cli" --storage "$work/out" save --title New "$work/src/$f"
  run "clipharbor remove $f" "$cli" --storage "$work/out" remove "$work/src/$f"
  run "ffmpeg -c copy -metadata $f" ffmpeg -v error -i "$work/src/$f" -map 0 -c copy -metadata title=New "$work/out/$f"
done
cp "$work/src/big.flac" "$work/out/m.flac"
/usr/bin/time -f "metaflac --set-tag (in place): %e s, %M KB" metaflac --remove-tag=TITLE --set-tag=TITLE=New "$work/out/m.flac"
