#pragma once

#include <QPixmap>
#include <QString>

// The window's pictures, loaded by the names the program has always used ("compressbtn.png",
// "artworkimage"). They are compiled into the program from the SVG sources in
// resources/pictures; a name that is not in the set gives a null pixmap.
namespace Pictures {

QPixmap named(const QString &name);
bool exists(const QString &name);
// The resource path a name resolves to (":/pictures/compressbtn.png").
QString resourcePath(const QString &name);
// Makes the compiled-in pictures, map outlines and style sheet available.
void initResources();

} // namespace Pictures
