#pragma once

#include "photo/PhotoFields.h"
#include "photo/PropertyTree.h"

#include <QString>
#include <QVariantMap>

// What the photo page shows for a selected photo, and what `photo-info` and `photo-tree` print:
// its properties, their tree with Exiv2's labels, and the detail fields.
namespace photo {

struct ShownPhoto {
    bool readable = false; // false: the file is no picture; the tree and the picture stay empty
    QString error;
    QString type;
    QVariantMap properties;
    QList<PropertyNode> tree;
    PhotoFields fields;
};

ShownPhoto showPhoto(const QString &path);

// The labels of the property tree: Exiv2's tag labels.
QString exiv2Label(const QString &group, const QString &key);

} // namespace photo
