#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class DefaultsStore;

// The version file the product's site publishes, and the rules for reading it: a property list
// whose dictionary holds the texts "lastestVersion" (a dotted version such as 1.2.3) and
// "WhatsNew" (release notes in which each "*" stands for a line break).
namespace update {

inline constexpr qint64 kMaxVersionFileBytes = 64 * 1024;
inline constexpr qint64 kMaxReleaseNotesBytes = 16 * 1024;
inline constexpr const char *DefaultVersionFileAddress =
    "https://www.larkspan.com/product/clipharborVersion.plist";
// The preference key of the version file's address, present only when the user changed it.
inline constexpr const char *VersionFileAddressKey = "updateAddress";
// Overrides the address for tests and packagers.
inline constexpr const char *VersionFileAddressVariable = "CLIPHARBOR_UPDATE_URL";

struct VersionFile {
    QString latestVersion;
    QString releaseNotes; // "*" already turned into line breaks; plain text
};

// Reads the bytes of a version file; nullopt (and the reason) when they break a rule above.
std::optional<VersionFile> parseVersionFile(const QByteArray &bytes, QString *error = nullptr);

// True for a version of one to four dot-separated decimal numbers ("1.2.3", "1.10").
bool isPlainVersion(const QString &text);
// True when `candidate` is a later version than `current`, number by number (1.10 > 1.9.1;
// 1.2 equals 1.2.0). Texts that are not plain versions are never newer.
bool isNewerVersion(const QString &candidate, const QString &current);

// The address in force: $CLIPHARBOR_UPDATE_URL, else the stored setting, else the default.
QString versionFileAddress(const DefaultsStore &store);

} // namespace update
