/*
 * Makes small media files by handing the ffmpeg tool synthetic lavfi sources, so no input media is
 * needed. Both functions build an argument list that ends with the output path and return what
 * testsupport::ffmpeg reports.
 */
#include "tests/import/ImportFixtures.h"

#include "tests/support/TestSupport.h"

#include <QFileInfo>

namespace importfixtures {

bool makeClip(const QString &path, const QStringList &extra) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only these three extensions add the picture input and fix the codecs; the sine input below
    // is added either way.
    const bool video = suffix == u"mp4" || suffix == u"mov" || suffix == u"m4v";
    QStringList arguments;
    if (video)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc=d=1:s=64x48:r=10");
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
              << QStringLiteral("sine=d=1:sample_rate=8000");
    if (video)
        arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-c:a")
                  << QStringLiteral("aac");
    // ffmpeg applies options to the next file named, so extra must precede path.
    arguments << extra << path;
    return testsupport::ffmpeg(arguments);
}

bool makePicture(const QString &path) {
    return testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("color=c=red:s=16x16:d=1"), QStringLiteral("-frames:v"),
                                QStringLiteral("1"), path});
}

} // namespace importfixtures
