#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Small photos made when the tests run: ImageMagick draws them, heif-enc encodes HEIC, and
// exiftool writes their metadata and reads it back as the independent reader.
namespace photofixtures {

// The picture formats the table tests run over, by file extension.
struct Format {
    const char *extension;
    bool iptc; // exiftool writes IPTC datasets into this format
};
inline constexpr Format kFormats[] = {
    {"jpg", true}, {"png", false}, {"tif", true}, {"webp", false}, {"heic", false},
};

// Whether the tools for `extension` are there (HEIC needs heif-enc); a message when not.
bool canMake(const QString &extension, QString *why);
// A 32x24 picture at `path` (its extension says the format); false when a tool failed.
bool makePicture(const QString &path, const QString &gradient = QStringLiteral("red-blue"));
// exiftool -overwrite_original ARGS PATH; false when exiftool failed.
bool exiftoolWrite(const QString &path, const QStringList &arguments);
// exiftool's reading of the file's tags: -j -n -G1 (keys such as "GPS:GPSLatitude").
QJsonObject exiftoolRead(const QString &path);
// The MD5 of the picture data: exiftool -all= -o - PATH, hashed; for a TIFF, of its strips or
// tiles at the offsets exiftool reads.
QByteArray pictureDataHash(const QString &path);

} // namespace photofixtures
