#pragma once

#include <QString>
#include <QStringList>

#include <span>

class AppDelegate;
class IKImageItem;

// The media table's columns by identifier, in their order, with their header titles and the
// text each shows of a record. The first seven always show; the optional ones after them are
// chosen in the header's menu (a field's column is one row here).
struct MediaColumn {
    const char *identifier;
    const char *title;
    QString (*text)(const IKImageItem &item);
    bool optional = false;
};
std::span<const MediaColumn> mediaColumns();
// The standard columns: the first seven.
inline constexpr int kStandardMediaColumns = 7;
// The header title of a column identifier ("Name" -> "Media Name"); empty for another one.
QString headerTitleForColumn(const QString &identifier);
// The identifiers of the columns the media table shows, from its model (Qt::UserRole of the
// horizontal header), else the standard seven.
QStringList mediaColumnIdentifiers(const AppDelegate &delegate);
