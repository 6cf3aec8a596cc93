#!/bin/sh
# Seed corpus for fuzz_index_probes: small MP4, MOV, M4A (AAC and ALAC), FLAC-in-MP4, WAV, AIFF
# and FLAC files made by ffmpeg.
#   fuzz/index/make-seed-corpus.sh CORPUS_DIR
set -eu
out=${1:?corpus folder}
mkdir -p "$out"
tone="-f lavfi -i sine=d=0.3:sample_rate=8000"
video="-f lavfi -i testsrc=d=0.3:s=32x24:r=5"
ffmpeg -v error -y $video $tone -c:v libx264 -c:a aac -metadata album=A -metadata date=2001 "$out/clip.mp4"
ffmpeg -v error -y $video $tone -c:v libx264 -c:a aac -metadata creation_time=2019-05-12T08:20:30Z "$out/clip.mov"
ffmpeg -v error -y $tone -c:a aac "$out/song.m4a"
ffmpeg -v error -y $tone -c:a alac "$out/lossless.m4a"
ffmpeg -v error -y $tone -c:a flac -strict -2 "$out/flac.mp4"
ffmpeg -v error -y $tone -metadata album=Tapes -metadata date=1999 "$out/tone.wav"
ffmpeg -v error -y $tone -c:a pcm_f32le "$out/float.wav"
ffmpeg -v error -y $tone "$out/tone.aiff"
ffmpeg -v error -y $tone -metadata album=L -metadata date=2003 "$out/song.flac"
