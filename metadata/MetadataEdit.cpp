/*
 * Looks up a path's container form in the registry and lists the edited fields that a form has no
 * identifier for.
 */
#include "metadata/MetadataEdit.h"

#include "metadata/Containers.h"

namespace metadata {

std::optional<Container> containerOf(const QString &path) {
    if (const containers::ContainerRow *row = containers::forPath(path))
        return row->form;
    return std::nullopt;
}

QStringList fieldsNotHeld(const MetadataEdit &edit, Container container) {
    QStringList labels;
    // A field being cleared counts too, as only its key is tested.
    for (const FieldFacts &f : fieldTable())
        if (edit.fields.contains(f.field) && !f.identifiers[static_cast<int>(container)])
            labels << QString::fromUtf8(f.label).toLower();
    return labels;
}

} // namespace metadata
