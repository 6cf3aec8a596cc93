#pragma once

#include <QString>

class DefaultsStore;

// The preferences in force and their defaults, shared by the window and the command line.
namespace Preferences {

inline constexpr const char *DefaultFontName = "Lucida Grande";
inline constexpr int DefaultFontSize = 14;
inline constexpr const char *DefaultPosition = "lower left corner";
inline constexpr const char *DefaultDateFormat = "MM/DD/YYYY HH:MM";
inline constexpr const char *StorageFolderName = "com.Larkspan.clipharbor";
inline constexpr const char *DefaultProductPage = "https://www.larkspan.com/clipharbor";
inline constexpr const char *DefaultSupportAddress = "support@larkspan.com";

// The user's Videos folder (XDG) followed by "com.Larkspan.clipharbor".
QString defaultStoragePath();
// The stored "storagePath", or the default when none is stored.
QString storagePath(const DefaultsStore &store);
// Creates `folder` with all missing parents; false when it does not exist afterwards.
bool createStorageFolder(const QString &folder);
// Why `folder` cannot take results: "" when it can (it exists and a file can be made in it, or
// it can be made below its nearest existing folder), else a reason for the user ("it is a file,
// not a folder", "it is not writable: Permission denied").
QString storageFolderProblem(const QString &folder);

QString productPage(const DefaultsStore &store);
QString supportAddress(const DefaultsStore &store);

} // namespace Preferences
