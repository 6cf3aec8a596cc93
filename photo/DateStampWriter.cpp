#include "photo/DateStampWriter.h"

#include "photo/PropertyTree.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "platform/image/MetadataCarry.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace photo {
namespace {

// The encoders, by output extension; every other extension is written as JPEG under ".jpg".
struct Encoding {
    const char *extension;
    const char *qtFormat;
    const char *identifier; // the type the written file must read back as
};
constexpr Encoding kEncodings[] = {
    {"jpg", "jpeg", "public.jpeg"}, {"jpeg", "jpeg", "public.jpeg"},
    {"jpe", "jpeg", "public.jpeg"}, {"png", "png", "public.png"},
    {"tif", "tiff", "public.tiff"}, {"tiff", "tiff", "public.tiff"},
};
constexpr int kJpegQuality = 92;
constexpr int kMaxNameTries = 1000;

const Encoding *encodingFor(const QString &extension) {
    for (const Encoding &e : kEncodings)
        if (extension.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

// The written copy against what it must hold: its type, the new picture's size, upright, and
// every carried entry of the original's TIFF, EXIF, GPS and IPTC groups. The first difference,
// or "".
QString checkWritten(const image::ImageSource &written, const Encoding &encoding, QSize size,
                     const QVariantMap &original) {
    if (written.type() != QLatin1String(encoding.identifier))
        return QStringLiteral("the copy reads back as %1, not %2")
            .arg(written.type(), QLatin1String(encoding.identifier));
    const QVariantMap &read = written.properties();
    if (read.value(QStringLiteral("PixelWidth")).toInt() != size.width() ||
        read.value(QStringLiteral("PixelHeight")).toInt() != size.height())
        return QStringLiteral("the copy's pixel size is not %1 x %2")
            .arg(size.width())
            .arg(size.height());
    if (read.value(QStringLiteral("Orientation"), 1).toInt() != 1)
        return QStringLiteral("the copy is not marked upright");
    for (const char *name : {"{TIFF}", "{Exif}", "{GPS}", "{IPTC}"}) {
        const QString group = QString::fromLatin1(name);
        const QVariantMap from = original.value(group).toMap();
        const QVariantMap to = read.value(group).toMap();
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            // The new picture's own: its layout and colours, its turn and its size; a TIFF's
            // resolution tags are its encoder's too.
            if (group == u"{TIFF}" &&
                (it.key() == u"Orientation" || image::describesPictureLayout(it.key()) ||
                 it.key().endsWith(u"Resolution") || it.key() == u"ResolutionUnit"))
                continue;
            if (group == u"{Exif}" &&
                (it.key() == u"PixelXDimension" || it.key() == u"PixelYDimension"))
                continue;
            if (valueText(it.value()) != valueText(to.value(it.key())))
                return QStringLiteral("the copy does not hold %1 %2 as the original")
                    .arg(group, it.key());
        }
    }
    return {};
}

bool encode(const QImage &picture, const Encoding &encoding, QIODevice *device, QString *error) {
    QImage flat = picture;
    if (qstrcmp(encoding.qtFormat, "jpeg") == 0 && picture.hasAlphaChannel()) {
        // JPEG has no transparency: transparent parts become white.
        flat = QImage(picture.size(), QImage::Format_RGB32);
        flat.setDotsPerMeterX(picture.dotsPerMeterX());
        flat.setDotsPerMeterY(picture.dotsPerMeterY());
        flat.setColorSpace(picture.colorSpace());
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    QImageWriter writer(device, encoding.qtFormat);
    if (qstrcmp(encoding.qtFormat, "jpeg") == 0) {
        writer.setQuality(kJpegQuality);
        writer.setProgressiveScanWrite(false);
    } else if (qstrcmp(encoding.qtFormat, "tiff") == 0) {
        writer.setCompression(1); // LZW
    }
    // No gamma is given, so Qt's PNG encoder writes no gAMA chunk.
    if (!writer.write(flat)) {
        *error = QStringLiteral("the picture cannot be encoded: %1").arg(writer.errorString());
        return false;
    }
    return true;
}

// Puts `staged` under `target` unless a file of that name exists; false with errno EEXIST then.
bool renameWithoutReplacing(const QString &staged, const QString &target) {
    const QByteArray from = QFile::encodeName(staged), to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

bool isListed(const QString &path, const QStringList &listed) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString &l : listed)
        if (QFileInfo(l).absoluteFilePath() == absolute)
            return true;
    return false;
}

// "IMG_date.jpg", then "IMG_date-2.jpg" ...
QString candidateName(const QString &fileName, int attempt) {
    if (attempt == 1)
        return fileName;
    const QFileInfo info(fileName);
    return QStringLiteral("%1-%2.%3").arg(info.completeBaseName()).arg(attempt).arg(info.suffix());
}

} // namespace

QString stampedFileName(const QString &sourceFileName) {
    const QFileInfo info(sourceFileName);
    const QString extension = encodingFor(info.suffix()) ? info.suffix() : QStringLiteral("jpg");
    return QStringLiteral("%1_date.%2").arg(info.completeBaseName(), extension);
}

StampResult writeStampedCopy(const QString &source, const QByteArray &sourceBytes,
                             const QImage &picture, const QString &storageFolder,
                             const QStringList &listedPaths,
                             const std::optional<QDateTime> &photoDate) {
    StampResult result;
    const QString fileName = stampedFileName(QFileInfo(source).fileName());
    const Encoding &encoding = *encodingFor(QFileInfo(fileName).suffix());
    QString error;
    const auto original = image::ImageSource::fromBytes(sourceBytes, &error);
    if (!original) {
        result.error = error;
        return result;
    }
    if (!QDir().mkpath(storageFolder)) {
        result.error = QStringLiteral("cannot create the storage location %1").arg(storageFolder);
        return result;
    }
    // Staged under a hidden name beside the output, so that the final rename stays on one file
    // system; removed whatever happens unless it was put under its name.
    QTemporaryFile staged(
        QDir(storageFolder)
            .filePath(QStringLiteral(".clipharbor-XXXXXX.") + QFileInfo(fileName).suffix()));
    if (!staged.open()) {
        result.error = QStringLiteral("cannot create a file in %1: %2")
                           .arg(storageFolder, staged.errorString());
        return result;
    }
    if (!encode(picture, encoding, &staged, &result.error))
        return result;
    if (!staged.flush()) {
        result.error =
            QStringLiteral("cannot write %1: %2").arg(staged.fileName(), staged.errorString());
        return result;
    }
    staged.close();
    if (!image::carryMetadata(sourceBytes, staged.fileName(), picture.size(), &error)) {
        result.error = QStringLiteral("the metadata cannot be carried over: %1").arg(error);
        return result;
    }
    const auto written = image::ImageSource::fromFile(staged.fileName(), &error);
    if (!written) {
        result.error = QStringLiteral("the written copy does not read back: %1").arg(error);
        return result;
    }
    const QString difference =
        checkWritten(*written, encoding, picture.size(), original->properties());
    if (!difference.isEmpty()) {
        result.error = difference;
        return result;
    }
    QFile::setPermissions(staged.fileName(),
                          QFile::permissions(source) | QFile::WriteOwner | QFile::ReadOwner);
    // The photo's date, or the source's dates. The creation date lives in an extended
    // attribute, which some file systems of a storage location do not keep; the modification
    // date every one does.
    if (const auto created = photoDate ? photoDate : FileDates::creationDate(source))
        FileDates::setCreationDate(staged.fileName(), *created);
    const auto modified = photoDate ? photoDate : FileDates::modificationDate(source);
    if (!modified || !FileDates::setModificationDate(staged.fileName(), *modified)) {
        result.error = QStringLiteral("the copy cannot take the source's modification date");
        return result;
    }
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const QString target = QDir(storageFolder).filePath(candidateName(fileName, attempt));
        if (isListed(target, listedPaths) || QFileInfo::exists(target))
            continue;
        if (renameWithoutReplacing(staged.fileName(), target)) {
            staged.setAutoRemove(false);
            result.ok = true;
            result.output = target;
            return result;
        }
        if (errno != EEXIST) {
            result.error = QStringLiteral("cannot put the copy under %1: %2")
                               .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
    }
    result.error = QStringLiteral("no free name for %1 in %2").arg(fileName, storageFolder);
    return result;
}

StampResult stampPhoto(const QString &source, const QString &storageFolder, const StampStyle &style,
                       const QStringList &listedPaths) {
    StampResult result;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot read %1: %2").arg(source, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    const auto photo = image::ImageSource::fromBytes(bytes, &error);
    if (!photo) {
        result.skipped = true;
        result.error = QStringLiteral("not a picture");
        return result;
    }
    // A picture the layer knows but cannot decode (damaged, or too large to decode) is a
    // failure, not a file to pass over.
    const QImage upright = photo->picture({}, &error);
    if (upright.isNull()) {
        result.error = QStringLiteral("the picture cannot be decoded: %1").arg(error);
        return result;
    }
    const auto date = stampDate(photo->properties(), source);
    if (!date) {
        result.error = QStringLiteral("the photo has no date to stamp");
        return result;
    }
    result.text = stampText(*date, style.layout);
    const QImage stamped = drawStamp(upright, result.text, style);
    const QString text = result.text;
    result = writeStampedCopy(source, bytes, stamped, storageFolder, listedPaths, date);
    result.text = text;
    return result;
}

} // namespace photo
