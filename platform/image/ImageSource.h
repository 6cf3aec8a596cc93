#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// A photo read from its bytes: its type, how many images it holds, and the properties of the
// first image as one nested map. The top level holds "PixelWidth", "PixelHeight" and
// "Orientation" (6 and 8 are quarter turns); each group is a map of its own under "{TIFF}",
// "{Exif}", "{GPS}", "{IPTC}", "{PNG}", "{JFIF}", "{ExifAux}" and the maker groups
// ("{MakerCanon}" ...). Values are texts, numbers, lists of values (repeated IPTC datasets,
// multi-valued tags) or bytes. Positions in "{GPS}" are decimal degrees beside their reference
// letters, as the file stores them.
//
// Nothing here throws: a file that cannot be read gives no source and an error text.
namespace image {

// Call once at the start of a program, before any other thread uses the image layer (Exiv2's
// XMP toolkit is not safe to initialise lazily from several threads).
void initialize();

class ImageSource {
public:
    // None when the bytes are no picture the layer knows (or are damaged beyond reading).
    static std::optional<ImageSource> fromBytes(QByteArray bytes, QString *error = nullptr);
    static std::optional<ImageSource> fromFile(const QString &path, QString *error = nullptr);

    // The type identifier: "public.jpeg", "public.png", "public.tiff", "org.webmproject.webp",
    // "public.heic", "com.fuji.raw-image" ...
    const QString &type() const { return type_; }
    int imageCount() const { return imageCount_; }
    // The properties of image 0.
    const QVariantMap &properties() const { return properties_; }

    // The picture of image 0, upright, scaled down to fit `bound` when it is given (the aspect
    // ratio kept); a null image when it cannot be decoded. HEIC through libheif, camera raw
    // files through their largest embedded preview, everything else through Qt's readers.
    QImage picture(QSize bound = {}, QString *error = nullptr) const;

private:
    QByteArray bytes_;
    QString type_;
    int imageCount_ = 1;
    int exiv2Type_ = 0;
    QVariantMap properties_;
};

// The label Exiv2 gives a property ("Exposure Time" for "{Exif}" "ExposureTime"), looked up by
// the group key and the property key; empty when Exiv2 has no label for it.
QString propertyLabel(const QString &group, const QString &key);

} // namespace image
