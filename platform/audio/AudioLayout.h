#pragma once

#include "platform/media/ByteSource.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The layout of the audio files whose tags we write: the chunks of RIFF/WAVE and AIFF/AIFC
// files, the metadata blocks of FLAC files and the pages of Ogg streams. Every size is checked
// against the bytes that are there; a file whose structure does not add up is refused with a
// message that says where, so that nothing is written from it.
namespace audio::layout {

struct Chunk {
    QByteArray id;          // four characters
    std::uint64_t offset{}; // of the eight-byte header
    std::uint64_t size{};   // payload bytes as declared
    // RIFF "LIST" chunks: the list's type ("INFO", "adtl" ...); AIFF "APPL" chunks: the
    // application's signature ("XMP " ...).
    QByteArray listType;
    bool padMissing = false; // the last chunk has an odd size and the file ends before its pad

    std::uint64_t payload() const { return offset + 8; }
    std::uint64_t end() const { return payload() + size + (size & 1); }
};

enum class ChunkFormat { Wave, Aiff };

struct ChunkFile {
    ChunkFormat format = ChunkFormat::Wave;
    QByteArray formType; // "WAVE", "AIFF" or "AIFC"
    QList<Chunk> chunks;
    // Bytes after the last chunk that form no chunk; kept as they are.
    std::uint64_t trailingOffset{};
    std::uint64_t trailingSize{};

    // Index of the first chunk with this id (and list type for "LIST"), or -1.
    int indexOf(const QByteArray &id, const QByteArray &listType = {}) const;
    // The sample data: "data" of WAV, "SSND" of AIFF.
    int audioIndex() const;
};

// Walks a RIFF/WAVE or FORM/AIFF file and checks it: every chunk inside the file, a format and
// a non-empty sample data chunk, for AIFF as many sample bytes as the COMM chunk declares.
std::optional<ChunkFile> readChunkFile(const media::ByteSource &source, QString *error);

// The text chunks a remove takes out: RIFF INFO lists and loose INFO fields, "id3 "/"ID3 ",
// "afsp", "DISP", "bext", "iXML", "_PMX"; AIFF NAME, AUTH, "(c) ", ANNO, COMT and the ID3 chunk.
bool isTextChunk(ChunkFormat format, const Chunk &chunk);

// Every chunk a remove takes out: the text chunks above, and the other metadata kinds readers
// report. RIFF: the LIST lists of metadata (INFO and its misspelt INF0, exif with the camera's
// make, model and time, Adobe's Tdat, the Nikon, Pentax and Samsung lists), "aXML", "cart",
// "olym", "IDIT", "CSET", "UMID", "JUNQ", "gps0" and "gsen"; AIFF: the APPL chunk of the
// "XMP " signature (Adobe's XMP packet; other applications' data stays). What stays is the file's
// structure and what belongs to the sound: RIFF "fmt ", "fact", "ds64", "data", "cue ", "plst", the
// "adtl" list of cue labels, "smpl", "inst", "acid", padding; AIFF FVER, COMM, SSND, MARK, INST,
// MIDI, AESD.
bool isMetadataChunk(ChunkFormat format, const Chunk &chunk);
bool isId3Chunk(const Chunk &chunk);

// One field of a RIFF INFO list; `text` without its terminating NULs.
struct InfoField {
    QByteArray id;
    QByteArray text;
};
// The fields of a LIST chunk's payload (starting with "INFO"); none when a field runs past it.
std::optional<QList<InfoField>> readInfoList(const QByteArray &payload, QString *error);
QByteArray renderInfoList(const QList<InfoField> &fields);

// One chunk of a file to write: a chunk of the source copied as it is, or new payload bytes.
struct OutputChunk {
    int sourceIndex = -1; // copy this chunk of the source
    QByteArray id;
    QByteArray payload;
};
// Writes the header, the chunks in order (each padded to an even size) and the source's trailing
// bytes; every read and write is checked. False with `error` set. From a file into a file the
// chunks are copied by the kernel where it can; `audioByKernel` says whether the sample data was.
bool writeChunkFile(const media::ByteSource &source, const ChunkFile &layout,
                    const QList<OutputChunk> &chunks, QIODevice &out, QString *error,
                    bool *audioByKernel = nullptr);

// FLAC: an optional ID3v2 tag, "fLaC", metadata blocks, audio frames, an optional ID3v1 tag.
struct FlacBlock {
    int type{};
    std::uint64_t offset{}; // of the four-byte block header
    std::uint64_t size{};
};
struct FlacLayout {
    std::uint64_t start{}; // of "fLaC"
    QList<FlacBlock> blocks;
    std::uint64_t audioOffset{};
    std::uint64_t audioEnd{};
    unsigned sampleRate{};
    unsigned channels{};
    unsigned bitsPerSample{};
    std::uint64_t totalSamples{};
};
std::optional<FlacLayout> readFlacLayout(const media::ByteSource &source, QString *error);

// Ogg: the pages of every logical stream; the audio is every packet after a stream's header
// packets (three for Vorbis, two for Opus and Speex, the announced number for Ogg FLAC).
struct OggLayout {
    QByteArray codec; // "vorbis", "opus", "speex", "flac" or empty
    int pages{};
    std::uint64_t audioBytes{};
    QByteArray audioDigest; // SHA-1 of the audio packets' bytes in file order
};
std::optional<OggLayout> readOggLayout(const media::ByteSource &source, QString *error);

// ASF (WMA, WMV): the top-level objects, each a 16-byte GUID and a 64-bit little-endian size
// that counts its header; the header object comes first, the data object follows, then the
// indexes and, where a writer put one, the XMP object ("ASF XMP", XMP Specification Part 3).
struct AsfObject {
    QByteArray guid; // the 16 bytes as they are in the file
    std::uint64_t offset{};
    std::uint64_t size{};
    bool isXmp() const;
};
std::optional<QList<AsfObject>> readAsfObjects(const media::ByteSource &source, QString *error);
// Takes the XMP objects out of the ASF file at `path` in place: the objects after one move down
// (the indexes count from the data object, so nothing else changes). True when none is left.
bool dropAsfXmp(const QString &path, QString *error);

// True when the two ranges hold the same bytes (compared block by block).
bool sameBytes(const media::ByteSource &a, std::uint64_t aOffset, const media::ByteSource &b,
               std::uint64_t bOffset, std::uint64_t length);

// SHA-1 of the bytes [offset, offset + length); empty when they cannot be read.
QByteArray digestOf(const media::ByteSource &source, std::uint64_t offset, std::uint64_t length);

} // namespace audio::layout
