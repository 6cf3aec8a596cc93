#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The property tree of a photo: one node per entry of its property map, groups ("{GPS}" ...)
// as nodes with the group's entries as children, in the order of the raw keys (case-sensitive,
// so the groups, which begin with a brace, follow the plain keys).
namespace photo {

struct PropertyNode {
    QString key;    // the display name
    QString rawKey; // the key in the property map
    QVariant val;   // the value as the map holds it; an empty text for a group
    bool group = false;
    QList<PropertyNode> children;
};

// The display name of a property: `group` is the enclosing group's raw key (empty at the top);
// an empty answer shows the raw key.
using LabelLookup = std::function<QString(const QString &group, const QString &key)>;

QList<PropertyNode> propertyTree(const QVariantMap &properties, const LabelLookup &label = {},
                                 const QString &group = {});

// A value as a tree row or a field shows it: a list as its entries joined by ", ", bytes as
// "<N bytes>", numbers without trailing zeros.
QString valueText(const QVariant &value);

} // namespace photo
