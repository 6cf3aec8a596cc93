#!/usr/bin/python3
"""Prints, as JSON, where each given audio file keeps its texts, read by mutagen alone.

{"file name": {"place": "text", ...}, ...}, with places named by each format's convention:
ID3 frames by id ("TIT2", "TXXX:YEAR", a comment or lyrics frame without description as
"COMM"/"USLT"), behind "ID3 " in a WAV or AIFF chunk; MPEG-4 items by atom ("\u00a9nam",
"----:com.apple.iTunes:NAME"); Vorbis comments by upper-case name; RIFF INFO fields as
"INFO INAM"; AIFF text chunks as "AIFF NAME"; ASF attributes by name ("WM/Year"). Texts are decoded as UTF-8, numbers pairs as "a/b".
"""

import json
import sys

import mutagen
from mutagen._riff import RiffFile
from mutagen.aiff import AIFFFile
from mutagen.id3 import ID3
from mutagen.mp4 import MP4


def text_of(value):
    if isinstance(value, list):
        value = value[0] if len(value) == 1 else "/".join(text_of(v) for v in value)
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    if isinstance(value, tuple):
        return "/".join(str(v) for v in value)
    return str(value)


def id3_places(tags, prefix=""):
    places = {}
    for frame in tags.values():
        key = frame.HashKey
        if frame.FrameID in ("COMM", "USLT") and not frame.desc:
            key = frame.FrameID
        text = "/".join(str(t) for t in frame.text) if hasattr(frame, "text") else str(frame)
        places[prefix + key] = text
    return places


def chunk_text(data):
    return data.rstrip(b"\0 ").decode("utf-8", "replace")


def riff_info(path):
    places = {}
    with open(path, "rb") as f:
        riff = RiffFile(f)
        for chunk in riff.root.subchunks():
            if chunk.id == "LIST" and chunk.name == "INFO":
                for field in chunk.subchunks():
                    places["INFO " + field.id] = chunk_text(field.read())
    return places


def aiff_texts(path):
    places = {}
    with open(path, "rb") as f:
        aiff = AIFFFile(f)
        for chunk in aiff.root.subchunks():
            # mutagen gives chunk ids without their trailing blank ("(c)").
            if chunk.id.ljust(4) in ("NAME", "AUTH", "(c) ", "ANNO"):
                places["AIFF " + chunk.id.ljust(4)] = chunk_text(chunk.read())
    return places


def places_of(path):
    lower = path.lower()
    if lower.endswith(".mp3"):
        return id3_places(ID3(path, translate=False))
    if lower.endswith(".wav"):
        f = mutagen.File(path)
        return {**riff_info(path), **id3_places(f.tags or {}, "ID3 ")}
    if lower.endswith((".aif", ".aiff")):
        f = mutagen.File(path)
        return {**aiff_texts(path), **id3_places(f.tags or {}, "ID3 ")}
    if lower.endswith((".m4a", ".m4b", ".m4r", ".mp4", ".mov")):
        tags = MP4(path).tags or {}
        return {key: text_of(value) for key, value in tags.items()}
    f = mutagen.File(path)
    tags = f.tags if f is not None and f.tags is not None else {}
    if lower.endswith(".wma"):
        return {key: text_of(value) for key, value in tags.items()}
    return {key.upper(): text_of(value) for key, value in tags.items()}


print(json.dumps({p.rsplit("/", 1)[-1]: places_of(p) for p in sys.argv[1:]}, ensure_ascii=False))
