#include "tests/media/MediaFixtures.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace mediatest {

bool haveTools() {
    return testsupport::haveTool(QStringLiteral("ffmpeg")) && testsupport::haveTool(QStringLiteral("ffprobe")) &&
           testsupport::haveTool(QStringLiteral("exiftool"));
}

QString makeClip(const QString &folder, const QString &name, const QStringList &extra) {
    const QString path = QDir(folder).filePath(name);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                     QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                     QStringLiteral("-c:a"), QStringLiteral("aac")};
    args += extra;
    args << path;
    return testsupport::ffmpeg(args) ? path : QString();
}

QString makePicture(const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name);
    const bool ok = testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                         QStringLiteral("testsrc=size=64x48"), QStringLiteral("-frames:v"),
                                         QStringLiteral("1"), path});
    return ok ? path : QString();
}

bool exiftoolWrite(const QString &file, const QStringList &assignments) {
    QStringList args{QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    args += assignments;
    args << file;
    return testsupport::run(QStringLiteral("exiftool"), args).exitCode == 0;
}

QString exiftoolRead(const QString &file, const QString &tag) {
    const auto r = testsupport::run(QStringLiteral("exiftool"),
                                    {QStringLiteral("-s3"), QStringLiteral("-") + tag, file});
    return QString::fromUtf8(r.out).trimmed();
}

QStringList streamHashes(const QString &file) {
    const auto r = testsupport::run(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                     QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"),
                                     QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("streamhash"),
                                     QStringLiteral("-")});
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
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace mediatest
