/*
 * Gathers the facts, properties, label tree and detail fields of one photo into a single value.
 */
#include "photo/ShownPhoto.h"

#include "platform/image/ImageSource.h"

namespace photo {

QString exiv2Label(const QString &group, const QString &key) {
    return image::propertyLabel(group, key);
}

ShownPhoto showPhoto(const QString &path) {
    ShownPhoto shown;
    const PhotoFacts facts = photoFacts(path);
    const auto source = image::ImageSource::fromFile(path, &shown.error);
    if (source) {
        shown.readable = true;
        shown.type = source->type();
        shown.properties = source->properties();
        shown.tree = propertyTree(shown.properties, &exiv2Label);
    }
    // Runs for unreadable files too: the fields then come from the facts and an empty property
    // map.
    shown.fields = photoFields(facts, shown.properties);
    return shown;
}

} // namespace photo
