#!/usr/bin/env bash
# Checks the Debian package as a user would meet it: lintian (no errors allowed), the AppStream
# file, then an install with apt-get on this machine, the programs run from /usr/bin (version,
# help, a `list` of a folder with a generated mu-law WAV file, which needs the FFmpeg module from
# /usr/lib/clipharbor), and the package removed again. Needs root (or sudo) for apt-get.
#   scripts/check-package.sh [PACKAGE.deb]   (default: the one scripts/package.sh made)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh scripts/package-packages.txt

version=$(sed -n 's/^project(ClipHarbor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(realpath "${1:-build/package/clipharbor_${version}_amd64.deb}")
[[ -f "$deb" ]] || { echo "no package at $deb: run scripts/package.sh first" >&2; exit 1; }
sudo=()
((EUID == 0)) || sudo=(sudo)

echo "== $deb ($(du -h "$deb" | cut -f1))"
echo "== lintian"
lintian --fail-on error "$deb" || { echo "lintian reports errors" >&2; exit 1; }

work=$(mktemp -d)
installed_by_us=0
cleanup() {
  if ((installed_by_us)); then
    echo "== removing the package"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q clipharbor >/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== appstream"
dpkg-deb -x "$deb" "$work/root"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.larkspan.clipharbor.metainfo.xml"

if dpkg-query -W -f='${Status}' clipharbor 2>/dev/null | grep -q 'install ok installed'; then
  echo "clipharbor is installed already; not touching that install" >&2
  exit 1
fi
echo "== apt-get install"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; exit 1; }
installed_by_us=1

fail() { echo "FAILED: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
echo "== clipharbor-cli --version"
out=$(/usr/bin/clipharbor-cli --version)
echo "$out"
[[ "$out" == "clipharbor-cli $version" ]] || fail "clipharbor-cli --version says '$out'"
out=$(/usr/bin/clipharbor --version)
[[ "$out" == "clipharbor $version" ]] || fail "clipharbor --version says '$out'"
[[ -f /usr/lib/clipharbor/libclipharbor_ffmpeg.so ]] || fail "no FFmpeg module"
[[ -f /usr/lib/clipharbor/libclipharbor_update.so ]] || fail "no update module"
for page in clipharbor clipharbor-cli; do
  [[ -f /usr/share/man/man1/$page.1.gz ]] || fail "no manual page for $page"
done

echo "== clipharbor-cli list"
mkdir -p "$work/media"
# A mu-law WAV file: the program's own WAV reader takes only PCM and float samples, so its
# length and rate come from the FFmpeg module.
/usr/bin/python3 - "$work/media/tone.wav" <<'PY'
import math, struct, sys
samples = bytes((int(127 * math.sin(i / 10)) + 128) & 0xff for i in range(16000))
fmt = struct.pack("<HHIIHHH", 7, 1, 8000, 8000, 1, 8, 0)
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY
/usr/bin/clipharbor-cli --storage "$work/out" list "$work/media" | tee "$work/list.txt"
grep -q 'tone.wav' "$work/list.txt" || fail "list does not show tone.wav"
# The length and sample rate come from the FFmpeg module: it must be the installed one.
LD_DEBUG=files /usr/bin/clipharbor-cli --storage "$work/out" --json list "$work/media" \
  >"$work/list.json" 2>"$work/ld.log"
grep -q 'file=/usr/lib/clipharbor/libclipharbor_ffmpeg.so' "$work/ld.log" ||
  fail "the FFmpeg module was not loaded from /usr/lib/clipharbor"
/usr/bin/python3 - "$work/list.json" <<'PY' || fail "list --json lacks the length or sample rate"
import json, sys
record = json.load(open(sys.argv[1]))[0]
print("tone.wav:", record["durationText"], record["sampleRate"], record["kind"])
assert record["duration"] == 2 and record["sampleRate"] == "8000 Hz", record
PY
echo "== package check passed"
