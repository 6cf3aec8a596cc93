#pragma once

#include "core/IKImageItem.h"

#include <QList>
#include <QString>

// The media table's sort on a header click: the column's comparison and its direction flag
// (flipped by the click before sorting).
namespace MediaSort {

enum class Column { Name, Size, Time, Type, Artist, Album, Date };

// The text order: empty texts first, then texts that begin with punctuation, then the rest,
// compared without regard to letter case or diacritical marks; runs of digits compare by their
// value ("part 2" before "part 10"). Negative, zero or positive like a comparison.
int compareTexts(const QString &a, const QString &b);

// The list sorted by a text of each record in the text order, ascending or descending (the
// ascending order reversed). The sort is stable.
QList<IKImageItemPtr> sortedByText(const QList<IKImageItemPtr> &items,
                                   QString (*text)(const IKImageItem &), bool descending);

// The list sorted by `column` for the column's flag after the click. Text columns sort
// ascending when the flag is false and descending when it is true (equal texts then in reverse
// order); size, length and date sort ascending when it is true. The sort is stable.
QList<IKImageItemPtr> sorted(const QList<IKImageItemPtr> &items, Column column, bool flag);

} // namespace MediaSort
