#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Sidecars and videos for the XMP import tests.
namespace xmptest {

// Writes `bytes` to `path`, making its folder; false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes);

// An XMP sidecar made by exiftool from tag assignments ("-XMP-dc:Title=Harbour").
bool exiftoolSidecar(const QString &path, const QStringList &assignments);

// A copy of a short MP4 clip (made once per test program by ffmpeg) at `path`, its folder made.
bool clipAt(const QString &path);

// A sidecar in the attribute form (every property an attribute of rdf:Description, the title
// too), with `escapedTitle` already escaped as XML attribute text.
QByteArray attributeFormSidecar(const QString &date, const QString &latitude,
                                const QString &longitude, const QString &escapedTitle);

} // namespace xmptest
