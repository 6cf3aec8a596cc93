#include "app/MediaSort.h"

#include "core/MediaKinds.h"

#include <algorithm>

namespace MediaSort {
namespace {

// Case folded, with combining marks removed from the decomposed form.
QString foldedKey(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            key.append(c);
    return key.toCaseFolded();
}

int group(const QString &text) {
    if (text.isEmpty())
        return 0;
    return text.front().isPunct() ? 1 : 2;
}

const QString &textOf(const IKImageItem &item, Column column) {
    switch (column) {
    case Column::Type:
        return item.fileType();
    case Column::Artist:
        return item.fileArist();
    case Column::Album:
        return item.fileAblumName();
    default:
        return item.fileName();
    }
}

} // namespace

int compareTexts(const QString &a, const QString &b) {
    const int ga = group(a), gb = group(b);
    if (ga != gb)
        return ga < gb ? -1 : 1;
    return foldedKey(a).compare(foldedKey(b));
}

QList<IKImageItemPtr> sorted(const QList<IKImageItemPtr> &items, Column column, bool flag) {
    QList<IKImageItemPtr> result = items;
    auto sortBy = [&result](auto less) {
        std::stable_sort(
            result.begin(), result.end(),
            [&less](const IKImageItemPtr &a, const IKImageItemPtr &b) { return less(*a, *b); });
    };
    switch (column) {
    case Column::Name:
    case Column::Type:
    case Column::Artist:
    case Column::Album:
        sortBy([column](const IKImageItem &a, const IKImageItem &b) {
            return compareTexts(textOf(a, column), textOf(b, column)) < 0;
        });
        // Descending is the ascending order reversed, so that of two equal texts the earlier
        // one comes after the later one.
        if (flag)
            std::reverse(result.begin(), result.end());
        return result;
    case Column::Size:
    case Column::Time:
    case Column::Date:
        break;
    }
    // Size, length and date: ascending when the flag is set, else descending; equal values keep
    // their order either way.
    auto before = [column](const IKImageItem &a, const IKImageItem &b) {
        switch (column) {
        case Column::Size:
            return MediaKinds::sizeFromText(a.fileSize()) < MediaKinds::sizeFromText(b.fileSize());
        case Column::Time:
            return a.fileduration() < b.fileduration();
        default:
            // An item without a creation date sorts as the earliest, which keeps the order a
            // strict one (an undated item "equal to every other" would leave it undefined).
            if (!a.fileCreateDate().isValid() || !b.fileCreateDate().isValid())
                return !a.fileCreateDate().isValid() && b.fileCreateDate().isValid();
            return a.fileCreateDate() < b.fileCreateDate();
        }
    };
    if (flag)
        sortBy(before);
    else
        sortBy([&before](const IKImageItem &a, const IKImageItem &b) { return before(b, a); });
    return result;
}

} // namespace MediaSort
