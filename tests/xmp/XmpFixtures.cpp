/*
 * Makes the inputs of the XMP tests: raw files, exiftool sidecars, copies of one clip and a packet
 * built from text. The functions that write files create the folder first and return a bool, so a
 * test can chain them with && and stop at the first failure.
 */
#include "tests/xmp/XmpFixtures.h"

#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace xmptest {

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool exiftoolSidecar(const QString &path, const QStringList &assignments) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // exiftool's -o refuses to write over an existing file, so an old sidecar has to go first.
    QFile::remove(path);
    return testsupport::run(u"exiftool"_qs, QStringList{u"-q"_qs, u"-o"_qs, path} + assignments)
                   .exitCode == 0 &&
           QFileInfo(path).size() > 0;
}

bool clipAt(const QString &path) {
    // These statics are set on the first call, in this order, and the folder lasts until the
    // program ends. A failed ffmpeg run is remembered and not tried again.
    static QTemporaryDir made;
    static const QString clip = made.filePath(u"clip.mp4"_qs);
    static const bool ok = writertest::makeMedia(clip, {u"title=Original"_qs});
    if (!ok)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(clip, path);
}

QByteArray attributeFormSidecar(const QString &date, const QString &latitude,
                                const QString &longitude, const QString &escapedTitle) {
    // The four values go in with one arg() call, so a "%1" inside a title is not replaced in turn.
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                          "  <rdf:Description rdf:about=\"\"\n"
                          "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                          "    xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\"\n"
                          "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
                          "    photoshop:DateCreated=\"%1\"\n"
                          "    exif:GPSLatitude=\"%2\"\n"
                          "    exif:GPSLongitude=\"%3\"\n"
                          "    dc:title=\"%4\"/>\n"
                          " </rdf:RDF>\n"
                          "</x:xmpmeta>\n")
        .arg(date, latitude, longitude, escapedTitle)
        .toUtf8();
}

} // namespace xmptest
