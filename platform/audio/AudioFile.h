#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// An audio file's info dictionary and album artwork, as the audio-file service of the desktop
// offers them: WAV (RIFF INFO chunk and "id3 " chunk), FLAC (Vorbis comments, pictures and any
// ID3v2 tag), AIFF ("ID3 " chunk), Ogg Vorbis and Opus (Vorbis comments), through TagLib; AU
// files have a header only, so their dictionary is empty.
namespace audio {

// The info dictionary's keys, as the program names them.
namespace InfoKey {
inline constexpr const char *Album = "album";
inline constexpr const char *Artist = "artist";
inline constexpr const char *Title = "title";
inline constexpr const char *Subtitle = "subtitle";
inline constexpr const char *TrackNumber = "track number";
inline constexpr const char *AlbumArtist = "album artist";
inline constexpr const char *RecordedDate = "recorded date";
inline constexpr const char *Year = "year";
inline constexpr const char *Copyright = "copyright";
inline constexpr const char *Composer = "composer";
inline constexpr const char *Comments = "comments";
inline constexpr const char *Lyricist = "lyricist";
inline constexpr const char *Genre = "genre";
inline constexpr const char *Publisher = "publisher";
inline constexpr const char *DiscNumber = "disc number";
} // namespace InfoKey

// Entry key to text; an entry the file does not carry is absent.
using InfoDictionary = QMap<QString, QString>;

// A file opened read-only; everything is read when it opens, and the file is closed again.
class AudioFile {
public:
    // None when the file is missing or is no audio file that this reader knows; `error` says why.
    static std::unique_ptr<AudioFile> open(const QString &path, QString *error = nullptr);

    // Size of the file's ID3v2 tag in bytes; none when it has none.
    std::optional<qint64> id3TagSize() const { return id3TagSize_; }
    // The info dictionary; none when the file's tags could not be read.
    std::optional<InfoDictionary> infoDictionary() const { return info_; }
    // The bytes of the album artwork (front cover first, else the first picture); none when
    // the file has no picture.
    std::optional<QByteArray> albumArtwork() const { return artwork_; }

    // The stream's facts where the file states them itself (FLAC: STREAMINFO).
    struct StreamFacts {
        unsigned sampleRate = 0;
        unsigned channels = 0;
        qint64 bitRate = 0; // bits per second of the audio frames, 0 when unknown
    };
    std::optional<StreamFacts> streamFacts() const { return streamFacts_; }

    struct Contents {
        std::optional<qint64> id3TagSize;
        std::optional<InfoDictionary> info;
        std::optional<QByteArray> artwork;
        std::optional<StreamFacts> streamFacts;
    };
    explicit AudioFile(Contents contents);

private:
    std::optional<qint64> id3TagSize_;
    std::optional<InfoDictionary> info_;
    std::optional<QByteArray> artwork_;
    std::optional<StreamFacts> streamFacts_;
};

} // namespace audio
