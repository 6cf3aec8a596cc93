#pragma once

#include <QString>
#include <QVariantMap>

namespace media {
class ByteSource;
}

// The file-metadata index's container attributes of an ISO base media file (MP4, MOV, M4V, M4A,
// 3GP) from our own box reader: the movie and track headers, the sample descriptions and sizes,
// and the metadata items. The values are the ones a libavformat probe of the headers gives, so
// that a file's record does not depend on which of the two read it.
namespace MetadataIndex {

// Adds the duration, audio, picture, album, year and creation attributes of the file at `path`.
// False, with `attributes` unchanged, when the file is not ISO base media or its boxes do not
// read (the caller then asks libavformat).
bool probeIsoAttributes(QVariantMap &attributes, const QString &path);
// The same on the bytes of a source (the fuzz target's buffers).
bool probeIsoAttributes(QVariantMap &attributes, const media::ByteSource &source);

} // namespace MetadataIndex
