#!/bin/sh
# Writes a small seed corpus for fuzz_plist into DIR (default: ./corpus-plist): XML and binary
# lists with every value type, written by Python's plistlib. Nothing here is committed.
set -eu
out=${1:-corpus-plist}
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import datetime, plistlib, sys
out = sys.argv[1]
samples = {
    "version": {"lastestVersion": "2.1.0", "WhatsNew": "New*Fixed"},
    "types": {"s": "h\u00e9llo", "i": -3, "big": 2**40, "r": 0.5, "t": True, "f": False,
              "d": b"\x00\x01", "date": datetime.datetime(2020, 5, 6, 7, 8, 9),
              "list": ["a", 1, [True, {"k": "v"}]], "empty": {}, "none": []},
    "array": [1, "two", 3.0],
    "nested": {"a": {"b": {"c": {"d": ["e"]}}}},
}
for name, value in samples.items():
    for fmt, ext in ((plistlib.FMT_XML, "xml"), (plistlib.FMT_BINARY, "bin")):
        with open(f"{out}/{name}.{ext}.plist", "wb") as f:
            plistlib.dump(value, f, fmt=fmt)
PY
echo "seed corpus in $out: $(ls "$out" | wc -l) files"
