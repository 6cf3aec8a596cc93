#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The file-metadata index: what the desktop knows about a file without reading its metadata
// items. Attributes go by the names the program has always used; each value is typed:
//
//   "kMDItemDurationSeconds"      double, seconds
//   "kMDItemKind"                 QString, the MIME database's description ("MPEG-4 video")
//   "kMDItemAudioBitRate"         qint64, bits per second
//   "kMDItemAudioSampleRate"      qint64, Hz
//   "kMDItemAudioChannelCount"    int
//   "kMDItemPixelHeight"          int
//   "kMDItemPixelWidth"           int
//   "kMDItemDisplayName"          QString, the file name
//   "kMDItemFSSize"               qint64, bytes
//   "kMDItemAlbum"                QString
//   "kMDItemRecordingYear"        int
//   "kMDItemContentCreationDate"  QDateTime
//
// The values come from the file system, the MIME database and the container's headers (no packet
// is decoded): our own box reader for ISO base media files, a libavformat probe for the rest. An
// attribute the file does not have is absent, never zero or empty.
namespace MetadataIndex {

inline constexpr const char *DurationSeconds = "kMDItemDurationSeconds";
inline constexpr const char *Kind = "kMDItemKind";
inline constexpr const char *AudioBitRate = "kMDItemAudioBitRate";
inline constexpr const char *AudioSampleRate = "kMDItemAudioSampleRate";
inline constexpr const char *AudioChannelCount = "kMDItemAudioChannelCount";
inline constexpr const char *PixelHeight = "kMDItemPixelHeight";
inline constexpr const char *PixelWidth = "kMDItemPixelWidth";
inline constexpr const char *DisplayName = "kMDItemDisplayName";
inline constexpr const char *FSSize = "kMDItemFSSize";
inline constexpr const char *Album = "kMDItemAlbum";
inline constexpr const char *RecordingYear = "kMDItemRecordingYear";
inline constexpr const char *ContentCreationDate = "kMDItemContentCreationDate";

// The index's record of the file at `path`; none when the index has no entry for it (no such
// regular file, or it cannot be read).
std::optional<QVariantMap> attributes(const QString &path);

} // namespace MetadataIndex
