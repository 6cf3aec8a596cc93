#!/usr/bin/python3
"""Fixtures and an independent reader for the own-format audio writer tests.

  own_format_audio.py make KIND PATH   makes a small tagged file (kinds below)
  own_format_audio.py dump PATH        prints every tag of a file as one flat JSON object

The reader walks WAV and AIFF chunks itself and reads ID3 tags, Vorbis comments and FLAC
pictures with mutagen, so that nothing of the program under test is used to check it.
"""
import base64
import hashlib
import io
import json
import math
import struct
import subprocess
import sys
import zlib

from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TPE2, TRCK, TXXX, USLT
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis

def png():
    def part(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes([200, 30, 30]) * 4 for _ in range(4))
    return (b"\x89PNG\r\n\x1a\n" + part(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0))
            + part(b"IDAT", zlib.compress(rows)) + part(b"IEND", b""))


COVER = png()
FRAMES = 2000  # a quarter second at 8 kHz


def samples(big_endian):
    fmt = ">h" if big_endian else "<h"
    return b"".join(struct.pack(fmt, int(8000 * math.sin(i / 5.0))) for i in range(FRAMES))


def chunk(cid, payload, big_endian=False):
    size = struct.pack(">I" if big_endian else "<I", len(payload))
    return cid + size + payload + (b"\0" if len(payload) % 2 else b"")


def id3_bytes(frames, version):
    tag = ID3()
    for frame in frames:
        tag.add(frame)
    out = io.BytesIO()
    tag.save(out, v2_version=version, padding=lambda info: 0)
    return out.getvalue()


def info_list(fields):
    body = b"INFO"
    for fid, text in fields:
        body += chunk(fid, text.encode() + b"\0")
    return chunk(b"LIST", body)


# Frames of which a tag holds several: comments and lyrics in two languages.
LANGUAGE_FRAMES = [
    COMM(encoding=3, lang="deu", desc="", text="Kommentar"),
    USLT(encoding=3, lang="eng", desc="", text="la la"),
    USLT(encoding=3, lang="fra", desc="", text="lä lä"),
]


def make_wav(path, with_id3, id3_id=b"id3 ", more_frames=()):
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    info = info_list([
        (b"INAM", "Old Title"), (b"IART", "Info Artist"), (b"IPRD", "Info Album"),
        (b"ICMT", "Info comment"), (b"ICRD", "2021-05-06"), (b"IGNR", "Jazz"),
        (b"IPRT", "3"), (b"ITRK", "3"), (b"ISFT", "Some Encoder 1.0"),
        (b"IENG", "An Engineer"), (b"ICOP", "(c) 2021 Info"),
    ])
    cue = struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 100)
    body = b"WAVE" + chunk(b"fmt ", fmt) + info + chunk(b"afsp", b"AFsp" + b"note: made here\0")
    body += chunk(b"data", samples(False)) + chunk(b"cue ", cue)
    if with_id3:
        body += chunk(id3_id, id3_bytes([
            TIT2(encoding=3, text="Old Title"), TPE1(encoding=3, text="ID3 Artist"),
            TALB(encoding=3, text="ID3 Album"), TRCK(encoding=3, text="3/12"),
            TPE2(encoding=3, text="Band"), TCON(encoding=3, text="Rock"),
            COMM(encoding=3, lang="eng", desc="", text="id3 comment"),
            TDRC(encoding=3, text="2020"), TXXX(encoding=3, desc="MOOD", text="calm"),
            APIC(encoding=0, mime="image/png", type=3, desc="", data=COVER),
        ] + list(more_frames), 4))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def make_wav_metadata(path):
    """A camera's WAV: every metadata chunk kind beside the structure that belongs to the sound."""
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    exif = b"exif" + chunk(b"ever", b"0220") + chunk(b"ecor", b"Olympus\0")
    exif += chunk(b"emdl", b"LS-P4\0") + chunk(b"etim", b"2021:05:06 07:08:09\0")
    xmp = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf='
           b'"http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
           b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li '
           b'xml:lang="x-default">Xmp Title</rdf:li></rdf:Alt></dc:title></rdf:Description>'
           b'</rdf:RDF></x:xmpmeta>')
    cue = struct.pack("<I", 1) + struct.pack("<II4sIII", 1, 0, b"data", 0, 0, 100)
    labels = b"adtl" + chunk(b"labl", struct.pack("<I", 1) + b"Marker one\0")
    sampler = struct.pack("<9I", 0, 0, 125000, 60, 0, 0, 0, 0, 0)
    bext = b"A description".ljust(256, b"\0") + b"Originator".ljust(32, b"\0")
    bext += b"ref".ljust(32, b"\0") + b"2021-05-06" + b"07:08:09" + bytes(8 + 2 + 64 + 190)
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"LIST", exif) + chunk(b"bext", bext)
    body += chunk(b"iXML", b"<BWFXML><PROJECT>Shoot</PROJECT></BWFXML>") + chunk(b"_PMX", xmp)
    body += chunk(b"IDIT", b"Thu May 06 07:08:09 2021\n\0")
    body += chunk(b"data", samples(False)) + chunk(b"cue ", cue) + chunk(b"LIST", labels)
    body += chunk(b"smpl", sampler) + chunk(b"inst", bytes([60, 0, 0, 0, 127, 1, 127]))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def make_aiff_xmp(path):
    """An AIFF with an XMP packet in an APPL chunk, another application's data and markers."""
    comm = struct.pack(">hIh", 1, FRAMES, 16) + extended(8000)
    ssnd = struct.pack(">II", 0, 0) + samples(True)
    xmp = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf='
           b'"http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
           b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li '
           b'xml:lang="x-default">Xmp Title</rdf:li></rdf:Alt></dc:title></rdf:Description>'
           b'</rdf:RDF></x:xmpmeta>')
    marker = struct.pack(">HHI", 1, 1, 100) + b"\x03one"
    body = b"AIFF" + chunk(b"COMM", comm, True) + chunk(b"NAME", b"Old Title", True)
    body += chunk(b"APPL", b"XMP " + xmp, True) + chunk(b"APPL", b"test" + b"its data", True)
    body += chunk(b"MARK", marker, True) + chunk(b"SSND", ssnd, True)
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", len(body)) + body)


XMP_PACKET = (b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf='
              b'"http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
              b'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title><rdf:Alt><rdf:li '
              b'xml:lang="x-default">Xmp Title</rdf:li></rdf:Alt></dc:title></rdf:Description>'
              b'</rdf:RDF></x:xmpmeta>')


def make_wma(path):
    """A WMA with WM/* items, custom items and a picture written by mutagen's ASF writer, and an
    XMP object after the data (XMP Specification Part 3)."""
    from mutagen.asf import ASF, ASFByteArrayAttribute
    ffmpeg_audio(path, "wmav2")
    f = ASF(path)
    f["Title"] = ["Old Title"]
    f["Author"] = ["An Artist"]
    f["WM/AlbumTitle"] = ["An Album"]
    f["WM/TrackNumber"] = ["3"]
    f["WM/Track"] = ["2"]
    f["WM/AudioSourceURL"] = ["http://example.com/source"]
    f["WM/ORIGINALRELEASETIME"] = ["1999"]
    f["LYRICS"] = ["la la"]
    f["LABEL"] = ["A Label"]
    f["MUSICBRAINZ_ALBUMID"] = ["5678"]
    f["MusicBrainz/Track Id"] = ["1234"]
    mime = "image/png\0".encode("utf-16-le") + "\0".encode("utf-16-le")
    f["WM/Picture"] = [ASFByteArrayAttribute(struct.pack("<bI", 3, len(COVER)) + mime + COVER)]
    f.save()
    guid = bytes.fromhex("CBCF7ABEA997E8429C71999491E3AFAC")
    with open(path, "ab") as out:
        out.write(guid + struct.pack("<Q", 24 + len(XMP_PACKET)) + XMP_PACKET)


def extended(rate):
    exponent = int(math.floor(math.log2(rate)))
    mantissa = int(rate * (1 << (63 - exponent)))
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def make_aiff(path, more_frames=()):
    comm = struct.pack(">hIh", 1, FRAMES, 16) + extended(8000)
    ssnd = struct.pack(">II", 0, 0) + samples(True)
    body = b"AIFF" + chunk(b"COMM", comm, True)
    body += chunk(b"NAME", b"Old Title", True) + chunk(b"AUTH", b"An Author", True)
    body += chunk(b"(c) ", b"(c) 1999 Someone", True) + chunk(b"ANNO", b"first note", True)
    body += chunk(b"APPL", b"test" + b"application data", True)
    body += chunk(b"SSND", ssnd, True)
    body += chunk(b"ID3 ", id3_bytes([
        TIT2(encoding=1, text="Old Title"), TPE1(encoding=1, text="ID3 Artist"),
        TALB(encoding=1, text="ID3 Album"), TRCK(encoding=1, text="5"),
        TCON(encoding=1, text="Blues"), COMM(encoding=1, lang="eng", desc="", text="tag note"),
        APIC(encoding=0, mime="image/png", type=3, desc="", data=COVER),
    ] + list(more_frames), 3), True)
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", len(body)) + body)


def ffmpeg_audio(path, codec):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=0.5:sample_rate=48000", "-c:a", codec,
                    "-map_metadata", "-1", path], check=True)


def picture():
    p = Picture()
    p.type = 3
    p.mime = "image/png"
    p.desc = "Picture Description"
    p.data = COVER
    return p


VORBIS_TAGS = {"title": "Old Title", "artist": "An Artist", "album": "An Album",
               "tracknumber": "3", "tracktotal": "9", "date": "2021-05-06", "genre": "Folk",
               "comment": "a comment", "customfield": "kept"}


def make_flac(path):
    ffmpeg_audio(path, "flac")
    f = FLAC(path)
    for k, v in VORBIS_TAGS.items():
        f[k] = v
    f.add_picture(picture())
    f.save()


def make_ogg(path, opus):
    ffmpeg_audio(path, "libopus" if opus else "libvorbis")
    f = OggOpus(path) if opus else OggVorbis(path)
    for k, v in VORBIS_TAGS.items():
        f[k] = v
    f["metadata_block_picture"] = base64.b64encode(picture().write()).decode()
    f.save()


def make_opus_picture_only(path):
    """An Opus file whose only comment block entry is a described cover picture."""
    ffmpeg_audio(path, "libopus")
    f = OggOpus(path)
    f["metadata_block_picture"] = base64.b64encode(picture().write()).decode()
    f.save()


def make_ogg_coverart(path):
    """A Vorbis file whose cover is in the old COVERART field: the bare picture in base64."""
    ffmpeg_audio(path, "libvorbis")
    f = OggVorbis(path)
    f["title"] = "Old Title"
    f["coverart"] = base64.b64encode(COVER).decode()
    f.save()


def sha(data):
    return hashlib.sha1(data).hexdigest()


def frame_text(frame):
    if frame.FrameID == "APIC":
        return "%s %d %s" % (frame.mime, frame.type, sha(frame.data))
    return str(frame)


def dump_chunks(path, out):
    data = open(path, "rb").read()
    big = data[:4] == b"FORM"
    unpack = ">I" if big else "<I"
    at, ids = 12, []
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack(unpack, data[at + 4:at + 8])[0]
        payload = data[at + 8:at + 8 + size]
        name = cid.decode("latin-1")
        ids.append(name)
        if cid == b"LIST" and payload[:4] == b"INFO":
            p = 4
            while p + 8 <= len(payload):
                fid, fsize = payload[p:p + 4], struct.unpack("<I", payload[p + 4:p + 8])[0]
                out["info/" + fid.decode("latin-1")] = payload[p + 8:p + 8 + fsize].rstrip(b"\0").decode()
                p += 8 + fsize + (fsize & 1)
        elif cid in (b"id3 ", b"ID3 "):
            tag = ID3(io.BytesIO(payload))
            out["id3/version"] = "2.%d" % tag.version[1]
            for frame in tag.values():
                out["id3/" + frame.HashKey] = frame_text(frame)
        elif big and cid in (b"NAME", b"AUTH", b"(c) ", b"ANNO"):
            key = "text/" + name
            out[key] = (out[key] + "|" if key in out else "") + payload.decode()
        elif cid in (b"data", b"SSND"):
            out["audio"] = sha(payload)
        at += 8 + size + (size & 1)
    out["chunks"] = ",".join(ids)
    declared = struct.unpack(unpack, data[4:8])[0]
    out["size"] = "ok" if declared + 8 == len(data) else "declared %d of %d" % (declared, len(data))


def dump(path):
    out = {}
    head = open(path, "rb").read(12)
    if head[:4] in (b"RIFF", b"FORM"):
        dump_chunks(path, out)
    elif head[:4] == b"\x30\x26\xb2\x75":
        from mutagen.asf import ASF
        for key, values in ASF(path).tags.items():
            texts = [v.value.hex() if isinstance(v.value, bytes) else str(v.value) for v in values]
            if any(texts):
                out["tags/" + key] = "|".join(texts)
        out["xmp"] = "yes" if b"x:xmpmeta" in open(path, "rb").read() else "no"
    else:
        f = FLAC(path) if head[:4] == b"fLaC" else (OggOpus(path) if b"OpusHead" in open(path, "rb").read(64) else OggVorbis(path))
        for k, values in (f.tags or {}).items() if not isinstance(f.tags, list) else f.tags:
            out["tags/" + k.lower()] = "|".join(values) if isinstance(values, list) else values
        if isinstance(f, FLAC):
            out["pictures"] = ",".join(sha(p.data) for p in f.pictures)
        else:
            blocks = [Picture(base64.b64decode(b)) for b in (f.tags or {}).get("metadata_block_picture", [])]
            if blocks:
                out["pictures"] = ",".join("%s %d %s" % (p.mime, p.type, sha(p.data)) for p in blocks)
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        kind, path = sys.argv[2], sys.argv[3]
        {"wav-info-id3": lambda: make_wav(path, True),
         "wav-info-ID3": lambda: make_wav(path, True, b"ID3 "),
         "wav-info": lambda: make_wav(path, False),
         "wav-languages": lambda: make_wav(path, True, more_frames=LANGUAGE_FRAMES),
         "wav-metadata": lambda: make_wav_metadata(path),
         "aiff": lambda: make_aiff(path),
         "aiff-xmp": lambda: make_aiff_xmp(path),
         "wma": lambda: make_wma(path),
         "aiff-languages": lambda: make_aiff(path, LANGUAGE_FRAMES),
         "flac": lambda: make_flac(path),
         "ogg": lambda: make_ogg(path, False),
         "opus": lambda: make_ogg(path, True),
         "ogg-coverart": lambda: make_ogg_coverart(path),
         "opus-picture-only": lambda: make_opus_picture_only(path)}[kind]()
    else:
        dump(sys.argv[2])
