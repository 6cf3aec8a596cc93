#pragma once

#include <QString>
#include <QStringList>

#include <array>

class AppDelegate;

// The media table's columns by identifier, in their order, with their header titles.
struct MediaColumn {
    const char *identifier;
    const char *title;
};
const std::array<MediaColumn, 7> &mediaColumns();
// The header title of a column identifier ("Name" -> "Media Name"); empty for another one.
QString headerTitleForColumn(const QString &identifier);
// The identifiers of the columns the media table shows, from its model (Qt::UserRole of the
// horizontal header), else the standard seven.
QStringList mediaColumnIdentifiers(const AppDelegate &delegate);
