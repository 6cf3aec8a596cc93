#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace id3 {

// Where the tags and the audio of an MP3 file lie: ID3v2 tags at the front (one, or a few
// stacked), and at the end, in any order, APEv2 (or APEv1), Lyrics3 (version 1 or 2) and the
// 128-byte ID3v1 tag last.
struct FileLayout {
    qint64 size = 0;
    qint64 frontTagSize = 0; // the first ID3v2 tag, header and footer included; 0 when none
    qint64 audioStart = 0;   // after every ID3v2 tag at the front
    qint64 audioEnd = 0;     // where the tags at the end begin
    QByteArray id3v1;        // the ID3v1 tag, or empty
    qint64 apeStart = -1;    // the APE tag, header and footer included; -1 when none
    qint64 apeSize = 0;
    bool hasLyrics3 = false;
    QString lyrics; // the lyrics of a Lyrics3 tag

    qint64 audioSize() const { return audioEnd - audioStart; }
    bool hasTags() const {
        return audioStart > 0 || !id3v1.isEmpty() || apeStart >= 0 || hasLyrics3;
    }
};

// Finds the tags of the file open in `file`. None (`error` set) when the file is malformed in a
// way that leaves its audio unknown: an ID3v2 tag that runs past the end of the file, or tags at
// the end whose sizes do not fit.
std::optional<FileLayout> readFileLayout(QIODevice &file, QString *error);

} // namespace id3
