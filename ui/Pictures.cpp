/*
 * Loads compiled-in pixmaps by name and keeps each one for the life of the program. Every path
 * lookup registers the resources first, so callers need no set-up call of their own.
 */
#include "ui/Pictures.h"

#include <QFile>
#include <QHash>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this helper stays at file scope.
static void initPictureResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        Q_INIT_RESOURCE(maps);
        Q_INIT_RESOURCE(style);
        return true;
    }();
    (void)done;
}

namespace Pictures {

void initResources() {
    initPictureResources();
}

QString resourcePath(const QString &name) {
    initPictureResources();
    QString stem = name;
    if (stem.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        stem.chop(4);
    return QStringLiteral(":/pictures/") + stem + QStringLiteral(".png");
}

bool exists(const QString &name) {
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap named(const QString &name) {
    static QHash<QString, QPixmap> cache;
    if (name.isEmpty())
        return {};
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    // QPixmap picks the "@2x" form by itself on a high-density screen.
    QPixmap pixmap(resourcePath(name));
    // Failed loads are cached too, as null pixmaps.
    cache.insert(name, pixmap);
    return pixmap;
}

} // namespace Pictures
