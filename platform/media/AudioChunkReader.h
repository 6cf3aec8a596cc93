#pragma once

#include "platform/id3/Id3Tag.h"
#include "platform/media/MetadataItem.h"

#include <QIODevice>

namespace media {

// The text chunks of AIFF and CAF files as the desktop's audio-file service shows them: items of
// the "caaf" key space named "info-" and the info dictionary key ("caaf/info-title",
// "caaf/info-track%20number"). An AIFF "ID3 " chunk adds its frames as "id3/..." items and its
// text frames as the info entries they stand for. Read from any device (a file or a buffer);
// every chunk size is checked against the bytes that remain.
MetadataItemList readAiffChunkItems(QIODevice &device);
MetadataItemList readCafChunkItems(QIODevice &device);

// True when the device starts with an AIFF ("FORM" ... "AIFF"/"AIFC") or CAF ("caff") header.
bool looksLikeAiff(const QByteArray &head);
bool looksLikeCaf(const QByteArray &head);

// The item of one ID3v2 frame (key space "org.id3", the frame identifier as key): text frames
// as text, pictures as a dictionary whose "data" entry holds the picture bytes (with "MIMEtype",
// "picturetype" and "info"), other frames as their bytes.
MetadataItem id3FrameItem(const id3::Frame &frame);

} // namespace media
