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
    const QString ka = foldedKey(a), kb = foldedKey(b);
    // Runs of digits compare by their value ("part 2" before "part 10"); at an equal value the
    // shorter run (fewer leading zeros) first, so that the order stays a strict one.
    qsizetype i = 0, j = 0;
    while (i < ka.size() && j < kb.size()) {
        if (ka[i].isDigit() && kb[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < ka.size() && ka[ei].isDigit())
                ++ei;
            while (ej < kb.size() && kb[ej].isDigit())
                ++ej;
            qsizetype si = i, sj = j;
            while (si + 1 < ei && ka[si] == u'0')
                ++si;
            while (sj + 1 < ej && kb[sj] == u'0')
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int c =
                    QStringView(ka).mid(si, ei - si).compare(QStringView(kb).mid(sj, ej - sj));
                c != 0)
                return c;
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (ka[i] != kb[j])
            return ka[i] < kb[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < ka.size())
        return 1;
    if (j < kb.size())
        return -1;
    return 0;
}

QList<IKImageItemPtr> sortedByText(const QList<IKImageItemPtr> &items,
                                   QString (*text)(const IKImageItem &), bool descending) {
    QList<IKImageItemPtr> result = items;
    std::stable_sort(result.begin(), result.end(),
                     [text](const IKImageItemPtr &a, const IKImageItemPtr &b) {
                         return compareTexts(text(*a), text(*b)) < 0;
                     });
    if (descending)
        std::reverse(result.begin(), result.end());
    return result;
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
