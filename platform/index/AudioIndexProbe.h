#pragma once

#include <QString>
#include <QVariantMap>

namespace media {
class ByteSource;
}

// The file-metadata index's container attributes of uncompressed WAV and AIFF files, of FLAC
// files and of MP3 files from their own headers (the fmt and data chunks and the INFO list; the
// COMM chunk; STREAMINFO and the Vorbis comment; the first frame header with its Xing, Info or
// VBRI header and the ID3v2 or ID3v1 tag), with the values a libavformat probe of the headers
// gives.
namespace MetadataIndex {

// Adds the duration, audio, album and year attributes of the file at `path`. False, with
// `attributes` unchanged, when the file is neither, or holds something these readers leave to
// libavformat (a compressed codec, a bext or ID3 chunk, a leading ID3 tag on WAV or FLAC, an
// unknown length, a repeated album or date comment; MP3 with stacked or ID3v2.2 tags, other date
// frames, bytes before the first frame or files joined after encoding).
bool probeAudioAttributes(QVariantMap &attributes, const QString &path);
// The same on the bytes of a source (the fuzz target's buffers).
bool probeAudioAttributes(QVariantMap &attributes, const media::ByteSource &source);

} // namespace MetadataIndex
