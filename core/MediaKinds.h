#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What a file is (the extension lists and the signatures of its first bytes, with classify as
// the one entry point that routes a file by its kind), and the size and duration texts shown in
// the media table. AppDelegate's class-level helpers of the same names forward here.
namespace MediaKinds {

// Index of `extension` (without the dot, any letter case) in the list, or -1. Callers test the
// audio list first, then the video list.
int rawPhotoExtensionIndex(const QString &extension); // camera raw photos, 9 entries
int pictureExtensionIndex(const QString &extension);  // pictures, 142 entries
int videoExtensionIndex(const QString &extension);    // videos, 56 entries
int audioExtensionIndex(const QString &extension);    // audio, 42 entries

bool isAudioPath(const QString &path);
bool isVideoPath(const QString &path);
bool isPicturePath(const QString &path);

// What a file's bytes say it is, whatever its name. Files are routed by their content: a file
// whose name says one kind and whose bytes another is refused rather than written as the wrong
// kind (an M4A named .wav would be "saved" unchanged, an MP4 named .mp3 would get an ID3 tag in
// front and become unreadable).
enum class Content {
    Unknown, // no signature we know (or unreadable): the extension decides
    Mpeg4,   // ISO base media: MP4, MOV, M4A, M4V, 3GP
    Mp3,     // MPEG audio frames, with or without a leading ID3 tag
    Adts,    // AAC in ADTS frames
    Wave,    // RIFF WAVE
    Avi,     // RIFF AVI
    Aiff,    // FORM AIFF or AIFC
    Flac,
    Ogg,
    Matroska, // EBML: MKV, MKA, WebM
    Mxf,
    Caf,
    Asf, // WMA, WMV
    Flv,
    MpegTransportStream,
    MpegProgramStream,
    Au,
    Amr,
    Ac3,
};
// Reads the first bytes of `path` (never blocking: a FIFO or device is Unknown).
Content contentOf(const QString &path);
// The same from the first bytes of a file; `afterId3` are the bytes that follow a leading ID3
// tag, when the caller read them.
Content classifyBytes(const QByteArray &head, const QByteArray &afterId3 = {});
// "an MPEG-4 file", "an MP3 file" ...
QString contentName(Content content);
// True when `extension` (any case) is a name files of `content` carry; always true for Unknown.
bool contentFitsExtension(Content content, const QString &extension);
// "a.wav is an MPEG-4 file named .wav" when the bytes of `path` are sure to be another kind than
// its extension names; empty otherwise.
QString mislabelledReason(const QString &path);

// What the extension lists make of a name: audio first, then video, then pictures.
enum class Category { Other, Audio, Video, Picture };

// What a file is, for every place that routes files by their kind: what its name says and, when
// its bytes were read, what they say and whether they give the name the lie.
struct FileKind {
    Category category = Category::Other; // by the extension lists
    Content content = Content::Unknown;  // by the bytes; Unknown when they were not read
    // "a.wav is an MPEG-4 file named .wav" when the bytes are sure to be another kind than the
    // extension names (the file is then refused rather than written as the wrong kind); empty
    // otherwise, and when the bytes were not read.
    QString mislabelled;

    bool isAudio() const { return category == Category::Audio; }
    bool isVideo() const { return category == Category::Video; }
    bool isPicture() const { return category == Category::Picture; }
    bool isAudioOrVideo() const { return isAudio() || isVideo(); }
    bool isMislabelled() const { return !mislabelled.isEmpty(); }
};

enum class Look {
    NameOnly,       // the extension lists only: nothing is opened (listing and filtering)
    NameAndContent, // and the first bytes (before anything is written from or into the file)
};
// The one entry point: the kind of `path` by its name and, with NameAndContent, by its bytes
// (read only for an audio or video name; never blocking, as contentOf).
FileKind classify(const QString &path, Look look = Look::NameAndContent);

// "999 bytes", "1.00 KB" ... "1.00 TB": decimal units, single precision as the table has always
// shown them.
QString formatSize(std::uint64_t bytes);
// The inverse of formatSize, for sorting by size: "1.50 KB" gives 1500; an empty text 0.
std::uint64_t sizeFromText(const QString &text);
// "59s", "1m:0s", "1h:1m:1s" from whole seconds.
QString formatDuration(int seconds);
// The length as the window shows it, a clock's reading: "0:05", "1:30", "1:02:03".
QString clockDuration(int seconds);
// The window's text of a record's length: its clock reading, or nothing when the record has no
// length text.
QString shownDuration(const QString &durationText, double seconds);

// The lists as lower-case name patterns ("*.mp4"), for file dialogs' filters.
QStringList videoPatterns();
QStringList audioPatterns();

} // namespace MediaKinds
