/*
 * Holds the fixed table that links Exiv2's type numbers to the layer's identifiers, and looks rows
 * up by either one. The returned pointers and references lead into that static table, so they stay
 * valid for the whole run and can be compared by address.
 */
#include "platform/image/ImageTypes.h"

#include "platform/image/Exiv2Headers.h"

#include <iterator>

namespace image::detail {
namespace {

// Exiv2's video and sidecar types (QuickTime, Matroska, RIFF, ASF, XMP) are left out: they are
// no pictures. TIFF-based raw files (NEF, DNG, ARW, PEF, SR2, SRW) are "public.tiff" to Exiv2.
constexpr TypeRow kTypes[] = {
    {Exiv2::ImageType::jpeg, "public.jpeg", "JPEG", false},
    {Exiv2::ImageType::exv, "com.exiv2.exv", "EXV", false},
    {Exiv2::ImageType::crw, "com.canon.crw-raw-image", "CRW", true},
    {Exiv2::ImageType::tiff, "public.tiff", "TIFF", false},
    {Exiv2::ImageType::mrw, "com.konicaminolta.raw-image", "MRW", true},
    {Exiv2::ImageType::png, "public.png", "PNG", false},
    {Exiv2::ImageType::cr2, "com.canon.cr2-raw-image", "CR2", true},
    {Exiv2::ImageType::raf, "com.fuji.raw-image", "RAF", true},
    {Exiv2::ImageType::orf, "com.olympus.raw-image", "ORF", true},
    {Exiv2::ImageType::gif, "com.compuserve.gif", "GIF", false},
    {Exiv2::ImageType::psd, "com.adobe.photoshop-image", "PSD", false},
    {Exiv2::ImageType::tga, "com.truevision.tga-image", "TGA", false},
    {Exiv2::ImageType::bmp, "com.microsoft.bmp", "BMP", false},
    {Exiv2::ImageType::jp2, "public.jpeg-2000", "JPEG 2000", false},
    {Exiv2::ImageType::rw2, "com.panasonic.rw2-raw-image", "RW2", true},
    {Exiv2::ImageType::pgf, "com.xeraina.pgf", "PGF", false},
    {Exiv2::ImageType::eps, "com.adobe.encapsulated-postscript", "EPS", false},
    {Exiv2::ImageType::webp, "org.webmproject.webp", "WebP", false},
    {-1, "public.heic", "HEIC", false},
};

} // namespace

// The test for a non-negative number keeps -1 from matching the HEIC row, whose number only marks
// that Exiv2 has no such type.
const TypeRow *typeOfExiv2(int exiv2Type) {
    for (const TypeRow &row : kTypes)
        if (row.exiv2Type == exiv2Type && exiv2Type >= 0)
            return &row;
    return nullptr;
}

// Matches exactly, including case. Null is an ordinary answer: fromBytes also makes identifiers
// from Qt format names, and those need not have a row.
const TypeRow *typeOfIdentifier(const QString &identifier) {
    for (const TypeRow &row : kTypes)
        if (identifier == QLatin1String(row.identifier))
            return &row;
    return nullptr;
}

// HEIC must stay the last row of the table; a row added after it would be returned here instead.
const TypeRow &heicType() {
    return kTypes[std::size(kTypes) - 1];
}

} // namespace image::detail
