/*
 * Turns a photo's nested property map into display nodes and single values into text. propertyTree
 * calls itself for each nested map, passing that map's raw key as the group for label lookups.
 * valueText also serves the checks of written copies, so a change to its format changes which
 * values count as equal there.
 */
#include "photo/PropertyTree.h"

#include <QStringList>

namespace photo {

QList<PropertyNode> propertyTree(const QVariantMap &properties, const LabelLookup &label,
                                 const QString &group) {
    QList<PropertyNode> nodes;
    // QVariantMap keeps its keys sorted by UTF-16 code units: the plain comparison the tree
    // orders by ('{' comes after every letter and digit).
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        PropertyNode node;
        node.rawKey = it.key();
        const QString shown = label ? label(group, it.key()) : QString();
        node.key = shown.isEmpty() ? it.key() : shown;
        if (it.value().typeId() == QMetaType::QVariantMap) {
            node.group = true;
            node.val = QString();
            // The raw key is passed on, not the label shown, since lookups go by raw keys.
            node.children = propertyTree(it.value().toMap(), label, it.key());
        } else {
            node.val = it.value();
        }
        nodes.append(node);
    }
    return nodes;
}

QString valueText(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts << valueText(v);
        return parts.join(QStringLiteral(", "));
    }
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 4.0 gives "4", the same
        // as the integer.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

} // namespace photo
