#!/bin/bash
# Batches beside their peers in one run, medians of RUNS runs (default 5), page cache warm:
#   - 1,000 small MP3 title saves in one command, beside mid3v2 in one process over copies
#     (alone, and after the cp that makes the copies) and cp;
#   - a 100 MB WAV title save beside cp and `ffmpeg -c copy -metadata`, a 7 MB FLAC title save
#     beside cp + metaflac, a 30 MB M4A beside AtomicParsley;
#   - extract-audio of a 60 s AAC clip beside `ffmpeg -vn -c:a copy`, merge of 8 clips of the same
#     settings beside ffmpeg's concat demuxer with -c copy;
#   - 4 shards (4 processes at once, --shard K/4) against one process, over the same 1,000 saves
#     and over 8 compressions.
# Every command's syncs are its own: ClipHarbor syncs its outputs once before it reports; the
# peers do not sync at all unless noted.
#
#   bench/batches/run-batch-bench.sh build/release/cli/clipharbor-cli [RUNS]
set -eu
cli=$(realpath "$1")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
have() { command -v "$1" >/dev/null 2>&1; }
export QT_QPA_PLATFORM=offscreen

seconds() { # command...: wall seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A times
measure() { # NAME SETUP-FUNCTION COMMAND...: times[NAME] gets RUNS wall times
    local name=$1 setup=$2
    shift 2
    times[$name]=""
    for _ in $(seq "$runs"); do
        $setup
        times[$name]+=" $(seconds "$@")"
    done
}
report() { # TITLE FLOOR NAME...
    local title=$1 floor=$2 f m
    shift 2
    echo "$title (median of $runs, ratio to $floor):"
    f=$(echo "${times[$floor]}" | median)
    for name in "$floor" "$@"; do
        [ -n "${times[$name]:-}" ] || continue
        m=$(echo "${times[$name]}" | median)
        printf '  %-34s %8.3f s  %6.2fx\n' "$name" "$m" "$(echo "$m / $f" | bc -l)"
    done
}
fresh() { rm -rf "$work/out" "$work/copies"; mkdir -p "$work/out" "$work/copies"; }

# 1,000 small MP3s with a tag.
mkdir -p "$work/mp3"
ffmpeg -loglevel error -f lavfi -i "sine=duration=1" -c:a libmp3lame -b:a 64k \
    -metadata title=Old -metadata artist=Someone "$work/one.mp3"
for i in $(seq 1000); do cp "$work/one.mp3" "$work/mp3/s$i.mp3"; done
measure cp fresh cp -r "$work/mp3/." "$work/out"
measure "cp + sync -f" fresh sh -c "cp -r $work/mp3/. $work/out && sync -f $work/out"
measure clipharbor fresh "$cli" --storage "$work/out" save --title New "$work/mp3/"*.mp3
copies() { fresh; cp "$work/mp3/"*.mp3 "$work/copies"; }
if have mid3v2; then
    measure "mid3v2 (copies made before)" copies sh -c "mid3v2 -t New $work/copies/*.mp3"
    measure "cp + mid3v2" fresh sh -c "cp $work/mp3/*.mp3 $work/copies && mid3v2 -t New $work/copies/*.mp3"
fi
report "1,000 small MP3 title saves, one command" cp "cp + sync -f" clipharbor "mid3v2 (copies made before)" "cp + mid3v2"

# Large files.
ffmpeg -loglevel error -f lavfi -i "sine=duration=600" -ar 44100 -ac 2 -metadata title=Old "$work/big.wav"
ffmpeg -loglevel error -f lavfi -i "anoisesrc=duration=40:color=pink:amplitude=0.2" -ar 44100 -ac 2 -c:a flac -metadata title=Old "$work/song.flac"
ffmpeg -loglevel error -f lavfi -i "anoisesrc=duration=900:color=pink" -ac 2 -c:a aac -b:a 320k -metadata title=Old "$work/long.m4a"
for f in big.wav song.flac long.m4a; do
    name=${f%.*}
    measure "cp $f" fresh cp "$work/$f" "$work/out/$f"
    # The floor with the durability ClipHarbor gives its result: the copy, then its file system
    # synced (sync -f is syncfs, what ClipHarbor does once per command).
    measure "cp + sync -f $f" fresh sh -c "cp $work/$f $work/out/$f && sync -f $work/out/$f"
    measure "clipharbor $f" fresh "$cli" --storage "$work/out" save --title New "$work/$f"
    case $f in
    *.wav) measure "ffmpeg $f" fresh ffmpeg -loglevel error -i "$work/$f" -c copy -metadata title=New "$work/out/$f" ;;
    *.flac) have metaflac && measure "cp + metaflac $f" fresh sh -c "cp $work/$f $work/out/$f && metaflac --remove-tag=TITLE --set-tag=TITLE=New $work/out/$f" ;;
    *.m4a) have AtomicParsley && measure "AtomicParsley $f" fresh AtomicParsley "$work/$f" --title New -o "$work/out/$f" ;;
    esac
    report "title save of $f ($(du -m "$work/$f" | cut -f1) MB)" "cp $f" "cp + sync -f $f" "clipharbor $f" "ffmpeg $f" "cp + metaflac $f" "AtomicParsley $f"
done

# Lossless paths.
ffmpeg -loglevel error -f lavfi -i "testsrc=size=640x360:rate=25:duration=60" \
    -f lavfi -i "sine=duration=60" -c:v libx264 -preset veryfast -c:a aac -shortest "$work/clip.mp4"
measure "ffmpeg stream copy" fresh ffmpeg -loglevel error -i "$work/clip.mp4" -vn -c:a copy "$work/out/clip.m4a"
measure "clipharbor extract-audio" fresh "$cli" --storage "$work/out" extract-audio "$work/clip.mp4"
report "extract-audio of a 60 s AAC clip" "ffmpeg stream copy" "clipharbor extract-audio"
: >"$work/list.txt"
for i in $(seq 8); do
    ffmpeg -loglevel error -f lavfi -i "testsrc=size=1280x720:rate=25:duration=10" \
        -f lavfi -i "sine=frequency=$((200 * i)):duration=10" -c:v libx264 -preset veryfast \
        -c:a aac -shortest "$work/part$i.mp4"
    echo "file '$work/part$i.mp4'" >>"$work/list.txt"
done
measure "ffmpeg concat copy" fresh ffmpeg -loglevel error -f concat -safe 0 -i "$work/list.txt" -c copy "$work/out/all.mp4"
measure "clipharbor merge" fresh "$cli" --storage "$work/out" merge "$work"/part?.mp4
report "merge of 8 clips with the same settings" "ffmpeg concat copy" "clipharbor merge"

# 4 shards against one process.
shards() { # COMMAND...: 4 processes at once, each its share
    for k in 1 2 3 4; do "$cli" --storage "$work/out" --shard "$k/4" "$@" >/dev/null 2>&1 & done
    wait
}
measure "one process: save" fresh "$cli" --storage "$work/out" save --title New "$work/mp3/"*.mp3
measure "4 shards: save" fresh shards save --title New "$work/mp3/"*.mp3
report "1,000 MP3 saves, 4 shards against one process" "one process: save" "4 shards: save"
compress_runs=$runs
runs=1
measure "one process: compress" fresh "$cli" --storage "$work/out" compress --quality low "$work"/part?.mp4
measure "4 shards: compress" fresh shards compress --quality low "$work"/part?.mp4
report "compress --quality low of 8 x 10 s 720p, 4 shards against one process" "one process: compress" "4 shards: compress"
runs=$compress_runs

# Start-up: --version and a list of one file, beside the start of AtomicParsley and mediainfo.
startup_runs=$runs
runs=$((startup_runs * 6))
measure "clipharbor --version" : "$cli" --version
measure "clipharbor list one.mp3" : "$cli" list "$work/one.mp3"
have AtomicParsley && measure "AtomicParsley --version" : AtomicParsley --version
have mediainfo && measure "mediainfo one.mp3" : mediainfo "$work/one.mp3"
report "start-up" "clipharbor --version" "clipharbor list one.mp3" "AtomicParsley --version" "mediainfo one.mp3"
runs=$startup_runs
