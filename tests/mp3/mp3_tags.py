#!/usr/bin/python3
"""MP3 tag fixtures and an independent reading of them, for the MP3 writer's tests.

  mp3_tags.py make KIND BASE OUT   tag the untagged MP3 BASE into OUT; KIND is one of
                                   v24, v23, v22, v1only, tails, compressed
  mp3_tags.py dump FILE            print every ID3 frame as mutagen reads it, as JSON:
                                   {"frames": {key: value}, "version": [2, 3, 0], "ape": {...},
                                    "id3v1": bool, "lyrics3": bool}

The frame values leave out the text encoding: a save may move a frame to an encoding that
ID3v2.3 has, which keeps its meaning.
"""
import json
import struct
import sys
import zlib

from mutagen import id3
from mutagen.apev2 import APEv2



def png(width, height, rgb):
    """A small valid PNG of one colour."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


COVER = png(4, 4, (200, 30, 30))


def frames_v24():
    """Every frame kind a tagger writes, with non-ASCII text."""
    return [
        id3.TIT2(encoding=3, text=["Grüße aus Köln"]),
        id3.TPE1(encoding=3, text=["Ærøskøbing Ensemble"]),
        id3.TALB(encoding=3, text=["Album ☃"]),
        id3.TPE2(encoding=3, text=["Album Artist"]),
        id3.TRCK(encoding=3, text=["3/12"]),
        id3.TPOS(encoding=3, text=["1/2"]),
        id3.TCON(encoding=3, text=["Jazz"]),
        id3.TDRC(encoding=3, text=["2001-02-03T04:05"]),
        id3.TDOR(encoding=3, text=["1999"]),
        id3.TCOM(encoding=3, text=["Composer"]),
        id3.TEXT(encoding=3, text=["Lyricist"]),
        id3.TCOP(encoding=3, text=["© 2001"]),
        id3.TPUB(encoding=3, text=["Publisher"]),
        id3.TIT3(encoding=3, text=["Subtitle"]),
        id3.TBPM(encoding=3, text=["120"]),
        id3.TSOP(encoding=3, text=["Ensemble, Ærøskøbing"]),
        id3.TSOA(encoding=3, text=["Album sort"]),
        id3.TSOT(encoding=3, text=["Title sort"]),
        id3.TSO2(encoding=3, text=["Album artist sort"]),
        id3.TSOC(encoding=3, text=["Composer sort"]),
        id3.TCMP(encoding=3, text=["1"]),
        id3.TMOO(encoding=3, text=["calm"]),
        id3.TIPL(encoding=3, people=[["producer", "Pat"], ["engineer", "Eve"]]),
        id3.TXXX(encoding=3, desc="CATALOGNUMBER", text=["CAT-001"]),
        id3.TXXX(encoding=3, desc="", text=["no description"]),
        id3.COMM(encoding=3, lang="eng", desc="", text=["A comment, ünïcode"]),
        id3.COMM(encoding=3, lang="deu", desc="Notiz", text=["Eine Notiz"]),
        id3.COMM(encoding=3, lang="fra", desc="", text=["Un commentaire"]),
        id3.COMM(encoding=0, lang="eng", desc="iTunNORM", text=[" 00000A2C 00000B1F"]),
        id3.USLT(encoding=3, lang="fra", desc="", text="Paroles\nligne deux"),
        id3.USLT(encoding=3, lang="deu", desc="", text="Liedtext"),
        id3.APIC(encoding=3, mime="image/png", type=3, desc="Front", data=COVER),
        id3.APIC(encoding=0, mime="image/png", type=4, desc="", data=COVER),
        id3.POPM(email="rater@example.org", rating=196, count=42),
        id3.PCNT(count=7),
        id3.PRIV(owner="com.example.owner", data=b"\x00\x01private\xff"),
        id3.UFID(owner="http://musicbrainz.org", data=b"5f8b1c2e-uuid"),
        id3.GEOB(encoding=3, mime="application/octet-stream", filename="ëxtra.bin",
                 desc="Object", data=b"\x00\x10\x20object"),
        id3.WXXX(encoding=3, desc="Hömepage", url="https://example.org/home"),
        id3.WOAR(url="https://example.org/artist"),
        id3.WCOM(url="https://example.org/buy"),
        id3.WPUB(url="https://example.org/label"),
        id3.CHAP(element_id="ch1", start_time=0, end_time=500,
                 sub_frames=[id3.TIT2(encoding=3, text=["Kapitel eins"])]),
        id3.CHAP(element_id="ch2", start_time=500, end_time=1000,
                 sub_frames=[id3.TIT2(encoding=3, text=["Kapitel zwei"])]),
        id3.CTOC(element_id="toc", flags=id3.CTOCFlags.TOP_LEVEL | id3.CTOCFlags.ORDERED,
                 child_element_ids=["ch1", "ch2"],
                 sub_frames=[id3.TIT2(encoding=3, text=["Inhalt"])]),
        id3.GRP1(encoding=3, text=["Grouping"]),
        id3.MVNM(encoding=3, text=["Movement"]),
        id3.RVA2(desc="track", channel=1, gain=-3.5, peak=0.9),
        id3.USER(encoding=3, lang="eng", text="Terms of use"),
    ]


def tag_with(path, frames, version):
    tags = id3.ID3()
    for frame in frames:
        tags.add(frame)
    tags.save(path, v2_version=version, v1=0)


def frame22(fid, body):
    return fid.encode() + struct.pack(">I", len(body))[1:] + body


def text22(fid, text):
    return frame22(fid, b"\x01" + text.encode("utf-16"))


def make_v22(path):
    """ID3v2.2 is written by no current tool: its three-letter frames are laid out by hand."""
    body = b"".join([
        text22("TT2", "Grüße v2.2"),
        text22("TP1", "Old Artist"),
        text22("TAL", "Old Album"),
        text22("TRK", "5/9"),
        text22("TCO", "Blues"),
        text22("TYE", "1998"),
        text22("TCP", "1"),
        text22("TST", "Title sort"),
        text22("TSA", "Album sort"),
        text22("TSP", "Artist sort"),
        text22("TS2", "Album artist sort"),
        text22("TSC", "Composer sort"),
        frame22("TXX", b"\x00desc\x00value"),
        frame22("COM", b"\x00engshort\x00A v2.2 comment"),
        frame22("ULT", b"\x00eng\x00Lyrics of v2.2"),
        frame22("PIC", b"\x00PNG\x03cover\x00" + COVER),
        frame22("POP", b"someone@example.org\x00\x80\x00\x00\x00\x05"),
        frame22("CNT", b"\x00\x00\x00\x09"),
        frame22("UFI", b"http://example.org\x00id-22"),
        frame22("GEO", b"\x00text/plain\x00f.txt\x00obj\x00payload"),
        frame22("WXX", b"\x00site\x00https://example.org/22"),
        frame22("WAR", b"https://example.org/artist22"),
    ])
    size = len(body)
    header = b"ID3\x02\x00\x00" + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F,
                                           (size >> 7) & 0x7F, size & 0x7F])
    with open(path, "r+b") as f:
        audio = f.read()
        f.seek(0)
        f.write(header + body + audio)


def id3v1(title, artist, album, year, comment, track, genre):
    def field(text, n):
        return text.encode("latin-1")[:n].ljust(n, b"\x00")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            field(comment, 28) + b"\x00" + bytes([track]) + bytes([genre]))


def lyrics3v2(lyrics):
    fields = b"IND" + b"00002" + b"10" + b"LYR" + b"%05d" % len(lyrics) + lyrics.encode("latin-1")
    block = b"LYRICSBEGIN" + fields
    return block + b"%06d" % len(block) + b"LYRICS200"


def make(kind, base, out):
    with open(base, "rb") as f:
        audio = f.read()
    with open(out, "wb") as f:
        f.write(audio)
    if kind == "v24":
        tag_with(out, frames_v24(), 4)
    elif kind == "v23":
        tag_with(out, frames_v24(), 3)
    elif kind == "v22":
        make_v22(out)
    elif kind == "v1only":
        with open(out, "ab") as f:
            f.write(id3v1("Only in v1", "V1 Artist", "V1 Album", "1987", "v1 comment", 4, 17))
    elif kind == "tails":
        tag_with(out, [id3.TIT2(encoding=1, text=["Tails"]), id3.TPE1(encoding=1, text=["A"]),
                       id3.COMM(encoding=1, lang="eng", desc="", text=["c"])], 3)
        ape = APEv2()
        ape["Title"] = "Tails"
        ape["Replaygain_Track_Gain"] = "-6.5 dB"
        ape.save(out)
        with open(out, "ab") as f:
            f.write(lyrics3v2("Lyrics from Lyrics3"))
            f.write(id3v1("Tails", "A", "", "", "", 0, 255))
    elif kind == "compressed":
        # A compressed TIT2 whose zlib stream is cut short, then an intact TALB (ID3v2.3).
        packed = zlib.compress(b"\x00" + b"Damaged title " * 20)[:20]
        bad = b"TIT2" + struct.pack(">I", len(packed) + 4) + b"\x00\x80" + struct.pack(">I", 281) + packed
        good = b"TALB" + struct.pack(">I", 6) + b"\x00\x00" + b"\x00Album"
        body = bad + good
        size = len(body)
        header = b"ID3\x03\x00\x00" + bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F,
                                               (size >> 7) & 0x7F, size & 0x7F])
        with open(out, "wb") as f:
            f.write(header + body + audio)
    else:
        raise SystemExit("unknown kind " + kind)


def value(v):
    if isinstance(v, bytes):
        return v.hex()
    if isinstance(v, (list, tuple)):
        return [value(x) for x in v]
    if isinstance(v, id3.Frame):
        return frame_value(v)
    if isinstance(v, (int, float, str)) or v is None:
        return v
    return str(v)


def frame_value(frame):
    out = {}
    for spec in list(frame._framespec) + list(getattr(frame, "_optionalspec", [])):
        if spec.name == "encoding":
            continue
        if spec.name == "sub_frames":
            out["sub_frames"] = {k: frame_value(f) for k, f in sorted(frame.sub_frames.items())}
            continue
        out[spec.name] = value(getattr(frame, spec.name, None))
    if isinstance(frame, id3.TCON):
        out["genres"] = frame.genres
    return out


def dump(path):
    result = {"frames": {}, "version": None, "ape": {}, "id3v1": False, "lyrics3": False}
    try:
        tags = id3.ID3(path)
        result["version"] = list(tags.version)
        for key, frame in sorted(tags.items()):
            result["frames"][key] = frame_value(frame)
        result["unknown"] = len(getattr(tags, "unknown_frames", []))
    except id3.ID3NoHeaderError:
        pass
    try:
        result["ape"] = {k: str(v) for k, v in APEv2(path).items()}
    except Exception:
        pass
    with open(path, "rb") as f:
        data = f.read()
    result["id3v1"] = len(data) >= 128 and data[-128:-125] == b"TAG"
    result["lyrics3"] = b"LYRICSBEGIN" in data
    print(json.dumps(result, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3], sys.argv[4])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
