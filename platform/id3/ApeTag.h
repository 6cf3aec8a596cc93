#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace id3 {

// The APE tag that an MP3 file may carry at its end (APEv2, or the older APEv1), as a block of
// bytes: header (APEv2, optional), items, footer.

// The text of the item named `key` (compared without regard to case); none when there is none
// or the block does not parse.
std::optional<QString> apeItemText(const QByteArray &block, const QString &key);

// The block with the items named by `items` (compared without regard to case) that it holds set
// to their new text, or removed when the text is empty; items it does not hold are not added,
// and every other item keeps its bytes. None when the block does not parse.
std::optional<QByteArray> apeWithItems(const QByteArray &block,
                                       const QList<std::pair<QString, QString>> &items);

} // namespace id3
