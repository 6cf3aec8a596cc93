#pragma once

#include "core/IKImageItem.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The file facts every reader fills first: the file system's size and creation date, and the
// file-metadata index's duration, kind, audio rates and pixel size.
namespace metadata {

// "NSFileSize" as the size text, "NSFileCreationDate" and its colon-form text (the dash form
// only when the colon form gives none). A fact the file system lacks leaves its field empty.
void fillFileSystemFacts(IKImageItem &record, const QString &path);

// The index's duration (and its text), kind, bit rate ("%@ bps"), sample rate ("%@ Hz"),
// channel count and pixel size; each present attribute sets its field.
void fillIndexFacts(IKImageItem &record, const QVariantMap &attributes);

// For a file that cannot be opened as a media asset: the index's duration (no duration text),
// display name, size, album, recording year and content creation date.
void fillIndexFallback(IKImageItem &record, const QVariantMap &attributes);

} // namespace metadata

namespace metadata {

// The first steps of every audio reader: a record of kind "Audio" with the file's name and
// path, its file system facts and the index's facts. `index` receives the index's record.
IKImageItemPtr newAudioRecord(const QString &path, std::optional<QVariantMap> *index);

} // namespace metadata
