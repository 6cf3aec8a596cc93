#include "photo/PhotoWriter.h"

#include "metadata/writers/OutputFile.h"
#include "photo/PropertyTree.h"
#include "platform/NativePath.h"
#include "platform/StagedFile.h"
#include "platform/image/ImageDestination.h"
#include "platform/image/ImageSource.h"

#include <QFileInfo>

#include <cmath>

namespace photo {
namespace {

bool sameValue(const QVariant &written, const QVariant &read) {
    if (written.typeId() == QMetaType::QVariantList || read.typeId() == QMetaType::QVariantList) {
        const QVariantList a = written.toList(), b = read.toList();
        if (a.size() != b.size())
            return valueText(written) == valueText(read);
        for (qsizetype i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    bool numberA = false, numberB = false;
    const double a = written.toDouble(&numberA), b = read.toDouble(&numberB);
    if (numberA && numberB)
        // Positions are written to a hundredth of a second of arc; signs live in the references.
        return std::fabs(std::fabs(a) - std::fabs(b)) < 1e-5 * std::max(1.0, std::fabs(a));
    // A text of blanks is a value of its own, not an empty one.
    const QString given = written.toString(), got = read.toString();
    if (given.trimmed().isEmpty() || got.trimmed().isEmpty())
        return given == got;
    return given.trimmed() == got.trimmed();
}

// Every entry of the edit, read back from the written copy; the first that differs, or none.
QString firstDifference(const QVariantMap &edit, const QVariantMap &read) {
    for (auto it = edit.cbegin(); it != edit.cend(); ++it) {
        const QString &name = it.key();
        // The pixel sizes are skipped at the top level only, so a difference in them does not fail
        // the copy.
        if (name == u"PixelWidth" || name == u"PixelHeight")
            continue;
        if (it.value().typeId() != QMetaType::QVariantMap) {
            // A null value in the edit stands for a removal: it holds when the key is absent from
            // the copy, whatever the source had.
            if (it.value().isNull() ? read.contains(name)
                                    : !sameValue(it.value(), read.value(name)))
                return name;
            continue;
        }
        // A group missing from the copy reads as an empty map: removals inside it hold, while a
        // number that should have been set is reported.
        const QVariantMap group = read.value(name).toMap();
        const QVariantMap entries = it.value().toMap();
        for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
            const bool wrong = e.value().isNull() ? group.contains(e.key())
                                                  : !sameValue(e.value(), group.value(e.key()));
            if (wrong)
                return QStringLiteral("%1 %2").arg(name, e.key());
        }
    }
    return {};
}

} // namespace

PhotoWriteResult writeCheckedCopy(const QString &source, const QString &output,
                                  const QString &sameFileError, const WriteCopy &write,
                                  const CheckCopy &check) {
    PhotoWriteResult result;
    // A photo in the storage location is its own target only when ClipHarbor wrote it (a
    // camera download, an earlier result): the staged, verified copy then replaces it in one
    // rename. A file the user put there is never written over.
    if (NativePath::samePlace(source, output) && !StagedFiles::isOwnOutput(source)) {
        result.error = sameFileError;
        return result;
    }
    QString error;
    const auto original = image::ImageSource::fromFile(source, &error);
    if (!original) {
        result.error = error;
        return result;
    }
    // Types that cannot be written fail before any file is made.
    if (!image::canWriteProperties(original->type(), &error)) {
        result.error = error;
        return result;
    }
    writers::StagedCopy staged(source, output);
    if (!staged.create(&error) || !write(staged.path(), &error)) {
        result.error = error;
        return result;
    }
    const auto written = image::ImageSource::fromFile(staged.path(), &error);
    if (!written) {
        result.error = QStringLiteral("the written copy does not read back: %1").arg(error);
        return result;
    }
    const QString fault = check(original->properties(), written->properties());
    if (!fault.isEmpty()) {
        result.error = fault;
        return result;
    }
    if (!staged.commit(&error)) {
        result.error = error;
        return result;
    }
    result.ok = true;
    return result;
}

QString photoOutput(const QString &wanted, bool keepEarlierResults, const QSet<QString> &taken,
                    const QString &source) {
    if (!keepEarlierResults || (!source.isEmpty() && NativePath::samePlace(source, wanted)))
        return wanted;
    return NativePath::freeName(
        wanted, [&taken](const QString &candidate) { return taken.contains(candidate); });
}

QString cameraEditSource(const QString &cameraCopy, const QString &output) {
    return StagedFiles::isOwnOutput(output) ? output : cameraCopy;
}

PhotoWriteResult writeEditedPhoto(const QString &source, const QString &output,
                                  const QVariantMap &edit) {
    // Capturing the edit by reference is enough, because writeCheckedCopy calls both callbacks
    // before it returns and does not keep them.
    return writeCheckedCopy(
        source, output, QStringLiteral("the output would replace the source"),
        [&edit](const QString &copy, QString *error) {
            return image::writeProperties(copy, edit, error);
        },
        [&edit](const QVariantMap &, const QVariantMap &written) {
            const QString difference = firstDifference(edit, written);
            if (difference.isEmpty())
                return QString();
            return QStringLiteral("the written copy does not hold %1 as edited").arg(difference);
        });
}

} // namespace photo
