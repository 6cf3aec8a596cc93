/*
 * Maps a name character by character, so "a/../b" comes out as "a_.._b" and stays one component;
 * `folder` is joined on exactly as the caller gives it.
 */
#include "platform/SafeName.h"

namespace SafeName {

QString component(const QString &name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool bad = c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f;
        out.append(bad ? QChar(u'_') : c);
    }
    if (out.isEmpty() || out == u"." || out == u"..")
        out = QStringLiteral("_");
    return out;
}

QString inFolder(const QString &folder, const QString &name) {
    return folder + u'/' + component(name);
}

} // namespace SafeName
