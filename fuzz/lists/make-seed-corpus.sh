#!/bin/sh
# Writes a small seed corpus for fuzz_metadata_list into DIR (default: ./corpus-lists): metadata
# lists as the export writes them, with edits a user might make and values of every type, as XML
# and binary, written by Python's plistlib. Nothing here is committed.
set -eu
out=${1:-corpus-lists}
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import datetime, plistlib, sys
out = sys.argv[1]
audio = {"Created Date": "2020:01:02 03:04:05", "Title": "Song", "Artist": "Ann",
         "Track Number": "7", "Comments": "", "Lyrics": "la la"}
video = {"Created Date": "2020-01-02 03:04:05", "Camera Date": "2019:12:31 23:59:59",
         "Title": "Clip", "Keywords": "a,b", "Artwork Data": b"II*\x00",
         "Latitude": "-33.860000", "Longitude": "151.210000", "Altitude": "35.000000"}
samples = {
    "export": {"song": audio, "clip": video},
    "edited": {"song": dict(audio, Title="New \u00e9"), "clip": dict(video, Latitude="0")},
    "types": {"song": {"Title": 12, "Artist": True, "Album": 1.5, "Band": [1],
                       "Publisher": {"x": "y"}, "Record Date": datetime.datetime(2020, 1, 2)}},
    "positions": {"clip": {"Latitude": "north", "Longitude": "1e400", "Altitude": "nan"}},
    "flat": {"song": "text", "clip": [1, 2]},
}
for name, value in samples.items():
    for fmt, ext in ((plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bin")):
        with open(f"{out}/{name}.{ext}.plist", "wb") as f:
            plistlib.dump(value, f, fmt=fmt)
PY
echo "seed corpus in $out: $(ls "$out" | wc -l) files"
