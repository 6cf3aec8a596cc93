/*
 * Makes and inspects test pictures by running convert, heif-enc and exiftool as separate
 * processes, keeping no state besides the files themselves. Callers ask canMake() first, then draw
 * a picture, tag it and read it back or hash its picture data. Failures come back as false or an
 * empty value and fail no test by themselves, so callers have to check the results.
 */
#include "tests/photo/PhotoFixtures.h"

#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace photofixtures {

// Stops at the first missing tool. The message is written only when the answer is false, and why
// must not be null.
bool canMake(const QString &extension, QString *why) {
    for (const char *tool : {"convert", "exiftool"})
        if (!testsupport::haveTool(QString::fromLatin1(tool))) {
            *why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return false;
        }
    if (extension == u"heic" && !testsupport::haveTool(QStringLiteral("heif-enc"))) {
        *why = QStringLiteral("heif-enc (libheif-examples) is not installed: no HEIC fixtures");
        return false;
    }
    return true;
}

// convert picks the format from the extension in the path. Only a lowercase "heic" suffix takes
// the two-step route.
bool makePicture(const QString &path, const QString &gradient) {
    const QFileInfo info(path);
    const QStringList draw{QStringLiteral("-size"), QStringLiteral("32x24"),
                           QStringLiteral("gradient:%1").arg(gradient)};
    if (info.suffix() != u"heic")
        return testsupport::run(QStringLiteral("convert"), draw + QStringList{path}).exitCode == 0;
    // ImageMagick on Debian 12 may lack a HEIC writer: draw a PNG and encode it with libheif.
    const QString png = path + QStringLiteral(".png");
    const bool drawn =
        testsupport::run(QStringLiteral("convert"), draw + QStringList{png}).exitCode == 0;
    const bool encoded = drawn && testsupport::run(QStringLiteral("heif-enc"),
                                                   {QStringLiteral("-q"), QStringLiteral("60"),
                                                    QStringLiteral("-o"), path, png})
                                          .exitCode == 0;
    // Runs after a failed encode too, so the intermediate PNG is not left behind.
    QFile::remove(png);
    return encoded;
}

bool exiftoolWrite(const QString &path, const QStringList &arguments) {
    // -overwrite_original keeps exiftool from leaving a backup copy beside the picture, and -m
    // lets it carry on past minor errors.
    const auto r = testsupport::run(QStringLiteral("exiftool"),
                                    QStringList{QStringLiteral("-q"), QStringLiteral("-m"),
                                                QStringLiteral("-overwrite_original")} +
                                        arguments + QStringList{path});
    return r.exitCode == 0;
}

QJsonObject exiftoolRead(const QString &path) {
    const auto r =
        testsupport::run(QStringLiteral("exiftool"),
                         {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G1"), path});
    // exiftool prints an array with one object per file. Output that is no JSON ends as an empty
    // object, so a failed read looks like a file without tags.
    return QJsonDocument::fromJson(r.out).array().first().toObject();
}

namespace {

// A single strip is printed as a JSON number, several as one string such as "8 1200". toString()
// is empty for a number, so only one branch adds values; a missing tag gives an empty list.
QList<qint64> numbers(const QJsonValue &value) {
    QList<qint64> list;
    if (value.isDouble())
        list << qint64(value.toDouble());
    for (const QString &part : value.toString().split(u' ', Qt::SkipEmptyParts))
        list << part.toLongLong();
    return list;
}

} // namespace

QByteArray pictureDataHash(const QString &path) {
    // A TIFF's (or DNG's) picture data are its strips (or tiles), wherever the rewritten file keeps
    // them; exiftool says where they are.
    if (QFileInfo(path).suffix() == u"tif" || QFileInfo(path).suffix() == u"dng") {
        const QJsonObject tags = exiftoolRead(path);
        const bool tiled = tags.contains(QStringLiteral("IFD0:TileOffsets"));
        const QList<qint64> offsets = numbers(tags.value(
            tiled ? QStringLiteral("IFD0:TileOffsets") : QStringLiteral("IFD0:StripOffsets")));
        const QList<qint64> sizes =
            numbers(tags.value(tiled ? QStringLiteral("IFD0:TileByteCounts")
                                     : QStringLiteral("IFD0:StripByteCounts")));
        QFile file(path);
        // Each offset needs its size, so lists of unequal length give an empty result, as does a
        // file that cannot be opened. Two failures compare equal, so callers should also check
        // that a hash is not empty.
        if (offsets.isEmpty() || offsets.size() != sizes.size() || !file.open(QIODevice::ReadOnly))
            return {};
        QCryptographicHash hash(QCryptographicHash::Md5);
        // Hashes in the order of the tag's list, so strips moved to other offsets still give the
        // same result.
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            file.seek(offsets[i]);
            hash.addData(file.read(sizes[i]));
        }
        return hash.result().toHex();
    }
    // Stripping all metadata to standard output leaves the file untouched and makes two pictures
    // that differ only in tags hash alike.
    const auto r =
        testsupport::run(QStringLiteral("exiftool"), {QStringLiteral("-all="), QStringLiteral("-o"),
                                                      QStringLiteral("-"), path});
    if (r.exitCode != 0 || r.out.isEmpty())
        return {};
    return QCryptographicHash::hash(r.out, QCryptographicHash::Md5).toHex();
}

} // namespace photofixtures
