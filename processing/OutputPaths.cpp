/*
 * Works out where a job's output goes and whether it may be written there. The path functions take
 * the item's name or stem, add the extension the job needs and place the result in the storage
 * folder or, for compress and convert with an active folder import, in the mirrored folder. They
 * only compute a path; whyOutputIsRefused judges one separately and returns an empty string when
 * it finds no objection.
 */
#include "processing/OutputPaths.h"

#include "core/FolderMirror.h"
#include "core/IKImageItem.h"
#include "platform/NativePath.h"
#include "platform/StagedFile.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/FileTypes.h"

#include <QDir>
#include <QFileInfo>

namespace processing {

namespace {

QString nameOf(const IKImageItem &item) {
    return item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
}

// The stem: the file name without its last extension ("a.b.mov" gives "a.b").
QString stemOf(const IKImageItem &item) {
    const QString name = nameOf(item);
    const int dot = name.lastIndexOf(u'.');
    // The test is for more than 0, so a name whose only dot comes first stays whole: ".clip"
    // remains ".clip" instead of becoming empty. A name without a dot gives -1 and is kept as
    // well.
    return dot > 0 ? name.left(dot) : name;
}

// Containers a compressed video can be written in under its own extension (the video types of
// the file-type table); any other source (an MPEG program stream, FLV, WMV ...) is compressed
// into an MP4 file of its stem.
bool keepsItsContainer(const QString &path) {
    const media::FileType *type = media::fileTypeCarrying(path);
    return type && type->video;
}

} // namespace

QString compressOutputPath(const IKImageItem &item, const QString &storage,
                           const FolderImport &mirror) {
    // The container is judged by the file path, while the output is named after the item:
    // "a.b.wmv" is not kept and becomes "a.b.mp4".
    const bool sameContainer = keepsItsContainer(item.filePath());
    if (mirror.active) {
        const QString mirrored =
            FolderMirror::mirroredPath(item.filePath(), storage, mirror.importParent);
        // An empty mirrored path falls through to the plain storage folder, so the item still gets
        // an output path. When the container changes, only the folder of the mirrored path is used
        // and the file name is built anew.
        if (!mirrored.isEmpty())
            return sameContainer
                       ? mirrored
                       : NativePath::inFolderNamedLike(QFileInfo(mirrored).dir().path(),
                                                       stemOf(item) + u".mp4"_qs, item.filePath());
    }
    return NativePath::inFolderNamedLike(
        storage, sameContainer ? nameOf(item) : stemOf(item) + u".mp4"_qs, item.filePath());
}

QString convertOutputPath(const IKImageItem &item, const QString &storage,
                          const FolderImport &mirror, const QString &newExtension) {
    // The extension is expected without its dot: "a.b.mov" with "mp4" gives "a.b.mp4".
    const QString name = stemOf(item) + u'.' + newExtension;
    if (mirror.active) {
        const QString mirrored =
            FolderMirror::mirroredPath(item.filePath(), storage, mirror.importParent);
        if (!mirrored.isEmpty())
            return NativePath::inFolderNamedLike(QFileInfo(mirrored).dir().path(), name,
                                                 item.filePath());
    }
    return NativePath::inFolderNamedLike(storage, name, item.filePath());
}

QString extractOutputPath(const IKImageItem &item, const QString &storage) {
    // No folder mirroring here, so sources that share a stem get the same path: "intro.mov" and
    // "intro.mp4" both lead to "intro.m4a". Such clashes within a batch are what
    // BatchContext::claimOutput detects.
    return NativePath::inFolderNamedLike(storage, stemOf(item) + QStringLiteral(".m4a"),
                                         item.filePath());
}

QString outputFileTypeForPath(const QString &path) {
    const media::FileType *type = media::fileTypeForOutput(path);
    // The type must be known, ISO-based and a video type; otherwise the result is an empty string,
    // which callers have to handle.
    return type && type->iso && type->video ? QString::fromLatin1(type->id) : QString();
}

bool isSameFile(const QString &sourcePath, const QString &outputPath) {
    // Equal absolute paths settle the matter from the text alone; only differing ones are passed
    // on to samePlace.
    if (QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(outputPath).absoluteFilePath())
        return true;
    return NativePath::samePlace(sourcePath, outputPath);
}

QString whyOutputIsRefused(const IKImageItem &item, const QString &output,
                           const NativePath::PlaceSet &list) {
    // The first reason found wins. The source is normally in the list too, so testing it first
    // gives the more exact message.
    if (isSameFile(item.filePath(), output))
        return QStringLiteral("the output would replace its source %1")
            .arg(NativePath::shown(item.filePath()));
    if (const QString other = list.find(output); !other.isEmpty())
        return QStringLiteral("the output %1 would replace %2, a file of the list")
            .arg(NativePath::shown(output), NativePath::shown(other));
    if (StagedFiles::blocksOutput(output))
        return QStringLiteral("%1 exists and was not written by ClipHarbor; it is left as it is")
            .arg(NativePath::shown(output));
    return {};
}

} // namespace processing
