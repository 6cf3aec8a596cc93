#pragma once

#include <QString>

// The picture types the image layer reads: Exiv2's image type, the type identifier the layer
// gives, the short name errors use, and whether the pixels come from an embedded preview.
namespace image::detail {

struct TypeRow {
    int exiv2Type; // -1 for HEIC, which Exiv2 0.27 does not read
    const char *identifier;
    const char *name;
    bool raw;
};

const TypeRow *typeOfExiv2(int exiv2Type);
const TypeRow *typeOfIdentifier(const QString &identifier);
const TypeRow &heicType();

} // namespace image::detail
