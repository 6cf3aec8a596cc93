#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The extension lists that decide what a file is, and the size and duration texts shown in the
// media table. AppDelegate's class-level helpers of the same names forward here.
namespace MediaKinds {

// Index of `extension` (without the dot, any letter case) in the list, or -1. Callers test the
// audio list first, then the video list.
int GetImageType(const QString &extension);     // camera raw photos, 9 entries
int GetDragImageType(const QString &extension); // pictures, 142 entries
int GetViedoType(const QString &extension);     // videos, 56 entries
int GetAudioType(const QString &extension);     // audio, 42 entries

bool isAudioPath(const QString &path);
bool isVideoPath(const QString &path);
bool isPicturePath(const QString &path);

// "999 bytes", "1.00 KB" ... "1.00 TB": decimal units, single precision as the table has always
// shown them.
QString size_to_unit(std::uint64_t bytes);
// The inverse of size_to_unit, for sorting by size: "1.50 KB" gives 1500; an empty text 0.
std::uint64_t sizeFormString(const QString &text);
// "59s", "1m:0s", "1h:1m:1s" from whole seconds.
QString getMediaDuration(int seconds);

// The lists as lower-case name patterns ("*.mp4"), for file dialogs' filters.
QStringList videoPatterns();
QStringList audioPatterns();

} // namespace MediaKinds
