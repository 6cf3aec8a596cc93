#pragma once

#include <QString>
#include <QStringList>

class DefaultsStore;
class QWidget;

// The open panels of the media page: readable on the dark window, starting in the folder the
// user last imported from (else the Videos or Music folder), filtering by the media extension
// lists, and taking several files and folders in one go.
namespace FileDialogs {

// Files and folders to import; empty on Cancel. Remembers the folder they came from.
QStringList chooseMediaPaths(QWidget *parent, DefaultsStore &defaults);
// One folder to import; empty on Cancel.
QString chooseImportFolder(QWidget *parent, DefaultsStore &defaults);
// A folder for the storage location, starting at `current`.
QString chooseStorageFolder(QWidget *parent, const QString &current);

// The folder an open panel starts in: the remembered one when it still exists, else the user's
// Videos folder, else Music, else home.
QString startFolder(const DefaultsStore &defaults);
// The preference key of the remembered folder.
inline constexpr const char *LastImportFolderKey = "lastImportFolder";

} // namespace FileDialogs
