/*
 * Wraps the outside tools and small lookups that the media tests share. exiftool writes and reads
 * tags and ffmpeg hashes packets, each in a process of its own, so the answers do not depend on
 * the engine under test. Failures come back as false or as an empty value and are left to the
 * calling test to assert on.
 */
#include "tests/media/MediaFixtures.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace mediatest {

bool haveTools() {
    return testsupport::haveTool(QStringLiteral("ffmpeg")) &&
           testsupport::haveTool(QStringLiteral("ffprobe")) &&
           testsupport::haveTool(QStringLiteral("exiftool"));
}

bool exiftoolWrite(const QString &file, const QStringList &assignments) {
    // Without -overwrite_original exiftool would leave a backup copy beside the clip.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    args += assignments;
    args << file;
    return testsupport::run(QStringLiteral("exiftool"), args).exitCode == 0;
}

// A tag the file lacks prints nothing and gives an empty string, which tests use to show that it
// is gone.
QString exiftoolRead(const QString &file, const QString &tag) {
    const auto r = testsupport::run(QStringLiteral("exiftool"),
                                    {QStringLiteral("-s3"), QStringLiteral("-") + tag, file});
    return QString::fromUtf8(r.out).trimmed();
}

// Copying instead of decoding hashes the stored packets, so a changed container leaves the result
// alone while a re-encoded stream does not.
QStringList streamHashes(const QString &file) {
    const auto r = testsupport::run(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy"),
         QStringLiteral("-f"), QStringLiteral("streamhash"), QStringLiteral("-")});
    if (r.exitCode != 0)
        return {};
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

media::MetadataItem itemNamed(const media::MetadataItemList &items, const QString &identifier) {
    for (const media::MetadataItem &i : items) {
        if (i.identifier() == identifier)
            return i;
    }
    return {};
}

QStringList identifiers(const media::MetadataItemList &items) {
    QStringList out;
    for (const media::MetadataItem &i : items)
        out.append(i.identifier());
    return out;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace mediatest
