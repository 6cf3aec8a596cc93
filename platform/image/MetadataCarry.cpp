#include "platform/image/MetadataCarry.h"

#include "platform/image/Exiv2Headers.h"
#include "platform/image/HeifReader.h"

namespace image {

using detail::guarded;

namespace {

struct Collections {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

// HEIC: libheif hands over the EXIF and XMP blocks, which Exiv2's parsers decode.
bool readHeifMetadata(const QByteArray &bytes, Collections &c, QString *error) {
    const auto facts = detail::readHeif(bytes, error);
    if (!facts)
        return false;
    return guarded(
        [&] {
            if (!facts->exif.isEmpty())
                Exiv2::ExifParser::decode(
                    c.exif, reinterpret_cast<const Exiv2::byte *>(facts->exif.constData()),
                    std::uint32_t(facts->exif.size()));
            if (!facts->xmp.isEmpty())
                Exiv2::XmpParser::decode(c.xmp, facts->xmp.toStdString());
        },
        error);
}

bool readMetadata(const QByteArray &bytes, Collections &c, QString *error) {
    if (detail::looksLikeHeif(bytes))
        return readHeifMetadata(bytes, c, error);
    // Pictures Exiv2 does not know (BMP, icons ...) hold nothing to carry.
    int type = Exiv2::ImageType::none;
    QString ignored;
    guarded(
        [&] {
            type = Exiv2::ImageFactory::getType(
                reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
        },
        &ignored);
    if (type == Exiv2::ImageType::none)
        return true;
    return guarded(
        [&] {
            const std::unique_ptr<Exiv2::Image> exiv2(
                Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                          long(bytes.size()))
                    .release());
            exiv2->readMetadata();
            c.exif = exiv2->exifData();
            c.iptc = exiv2->iptcData();
            c.xmp = exiv2->xmpData();
        },
        error);
}

template <class Data> void eraseKey(Data &data, const char *key) {
    for (auto it = data.begin(); it != data.end();)
        it = it->key() == key ? data.erase(it) : std::next(it);
}

// IFD0 tags that describe how the old file laid out its picture data (strips, tiles,
// compression, sample layout, the page of a multi-page file) and how its samples map to colours:
// they belong to the new file's encoder, never to the original.
constexpr const char *kLayoutTags[] = {
    "NewSubfileType",
    "SubfileType",
    "ImageWidth",
    "ImageLength",
    "BitsPerSample",
    "Compression",
    "PhotometricInterpretation",
    "FillOrder",
    "StripOffsets",
    "SamplesPerPixel",
    "RowsPerStrip",
    "StripByteCounts",
    "PlanarConfiguration",
    "Predictor",
    "TileWidth",
    "TileLength",
    "TileOffsets",
    "TileByteCounts",
    "ExtraSamples",
    "SampleFormat",
    "JPEGInterchangeFormat",
    "JPEGInterchangeFormatLength",
    "YCbCrSubSampling",
    "YCbCrPositioning",
    "SubIFDs",
    "PageNumber",
    "WhitePoint",
    "PrimaryChromaticities",
    "TransferFunction",
    "ColorMap",
    "ReferenceBlackWhite",
    "YCbCrCoefficients",
    "GrayResponseUnit",
    "GrayResponseCurve",
    "T4Options",
    "T6Options",
    "Thresholding",
    "CellWidth",
    "CellLength",
    "HalftoneHints",
    "InkSet",
    "SMinSampleValue",
    "SMaxSampleValue",
    "TransferRange",
    "JPEGTables",
    "JPEGProc",
    "InterColorProfile",
};

// Sets an XMP property only where the original has it, so that no XMP packet is invented.
void replaceXmp(Exiv2::XmpData &xmp, const char *key, long value) {
    if (xmp.findKey(Exiv2::XmpKey(key)) != xmp.end())
        xmp[key] = std::to_string(value);
}

void describeNewPicture(Collections &c, QSize size) {
    // The thumbnail (IFD1) shows the old picture: it goes whole, and so do the other pictures
    // of camera raw files (their sub-images, further IFDs, Panasonic's raw IFD, MPF entries).
    Exiv2::ExifThumb(c.exif).erase();
    for (auto it = c.exif.begin(); it != c.exif.end();) {
        const std::string group = it->groupName();
        const bool otherPicture = group.rfind("SubImage", 0) == 0 ||
                                  group.rfind("SubThumb", 0) == 0 || group == "Image2" ||
                                  group == "Image3" || group == "Thumbnail" ||
                                  group == "PanasonicRaw" || group == "MpfInfo";
        it = otherPicture ? c.exif.erase(it) : std::next(it);
    }
    for (const char *tag : kLayoutTags)
        eraseKey(c.exif, ("Exif.Image." + std::string(tag)).c_str());
    if (!c.exif.empty()) {
        c.exif["Exif.Image.Orientation"] = uint16_t(1);
        c.exif["Exif.Photo.PixelXDimension"] = uint32_t(size.width());
        c.exif["Exif.Photo.PixelYDimension"] = uint32_t(size.height());
    }
    replaceXmp(c.xmp, "Xmp.tiff.Orientation", 1);
    replaceXmp(c.xmp, "Xmp.tiff.ImageWidth", size.width());
    replaceXmp(c.xmp, "Xmp.tiff.ImageLength", size.height());
    replaceXmp(c.xmp, "Xmp.exif.PixelXDimension", size.width());
    replaceXmp(c.xmp, "Xmp.exif.PixelYDimension", size.height());
}

} // namespace

bool describesPictureLayout(const QString &tag) {
    for (const char *t : kLayoutTags)
        if (tag == QLatin1String(t))
            return true;
    return false;
}

bool carryMetadata(const QByteArray &originalBytes, const QString &targetPath, QSize pixelSize,
                   QString *error) {
    Collections c;
    QString readError;
    if (!readMetadata(originalBytes, c, &readError)) {
        *error = QStringLiteral("the original's metadata cannot be read: %1").arg(readError);
        return false;
    }
    return guarded(
        [&] {
            describeNewPicture(c, pixelSize);
            const std::unique_ptr<Exiv2::Image> target(
                Exiv2::ImageFactory::open(detail::nativePath(targetPath)).release());
            target->readMetadata();
            target->setExifData(c.exif);
            target->setIptcData(c.iptc);
            target->setXmpData(c.xmp);
            target->writeMetadata();
        },
        error);
}

} // namespace image
