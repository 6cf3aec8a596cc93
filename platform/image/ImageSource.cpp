/*
 * Turns a photo's bytes into a type, an image count and one nested property map, and decodes the
 * picture from the same bytes on request. fromFile reads the whole file and hands it to fromBytes,
 * which tries HEIF first, then Exiv2, then Qt, and adds the groups found by scanning the container
 * itself. picture() later picks its decoder by the stored type and relies on the stored
 * orientation and size, so what fromBytes records steers how the pixels are shown. Exiv2 calls
 * that parse a file run inside guarded, which turns their exceptions into error texts.
 */
#include "platform/image/ImageSource.h"

#include "platform/image/ContainerGroups.h"
#include "platform/image/Exiv2Headers.h"
#include "platform/image/HeifReader.h"
#include "platform/image/ImageTypes.h"
#include "platform/image/PropertyTable.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

namespace image {

using detail::guarded;

void initialize() {
    // Both settings are global to the process, not tied to one ImageSource.
    Exiv2::XmpParser::initialize();
    // Exiv2's warnings about odd files would go to standard error; its errors reach us as
    // exceptions, which the layer turns into error texts.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
}

namespace {

// Exiv2 reads straight from the caller's buffer, so `bytes` must outlive the returned image.
// Opening throws on data of no known type, so call this only inside guarded. The factory's own
// smart pointer gives up its object through release() so that a unique_ptr can hold it.
std::unique_ptr<Exiv2::Image> openExiv2(const QByteArray &bytes) {
    return std::unique_ptr<Exiv2::Image>(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()),
                                  long(bytes.size()))
            .release());
}

// The EXIF orientation applied to a picture that was decoded without it.
QImage upright(const QImage &picture, int orientation) {
    QTransform t;
    switch (orientation) {
    case 2:
        return picture.mirrored(true, false);
    case 3:
        t.rotate(180);
        break;
    case 4:
        return picture.mirrored(false, true);
    case 5:
        t.rotate(90);
        return picture.mirrored(true, false).transformed(t);
    case 6:
        t.rotate(90);
        break;
    case 7:
        t.rotate(270);
        return picture.mirrored(true, false).transformed(t);
    case 8:
        t.rotate(270);
        break;
    // 1 and values outside the EXIF range leave the picture as it is, so a damaged tag never costs
    // the picture.
    default:
        return picture;
    }
    // Orientations 3, 6 and 8 end here. For 6 and 8 the sides swap: a 4000x3000 picture comes back
    // as 3000x4000.
    return picture.transformed(t);
}

// Gives the picture as the preview stores it, not turned; picture() passes it through upright. An
// early return in the lambda is no failure for guarded, so the null picture is what tells the code
// below that nothing was found.
QImage largestPreview(const QByteArray &bytes, QString *error) {
    QImage picture;
    guarded(
        [&] {
            const auto exiv2 = openExiv2(bytes);
            exiv2->readMetadata();
            // A damaged file may say its embedded previews lie past its end, and Exiv2's
            // preview manager reads where they say: only previews inside the file are read.
            const auto inside = [&](std::uint64_t position, std::uint64_t size) {
                // Subtracting avoids the sum position + size, which could wrap around for huge
                // values and seem to fit. In a 1000-byte file a preview at 900 passes with size
                // 100 and fails with 101.
                return position <= std::uint64_t(bytes.size()) &&
                       size <= std::uint64_t(bytes.size()) - position;
            };
            // One preview that reaches outside the file rejects them all, because the manager
            // built next would look at every one of them.
            for (const Exiv2::NativePreview &p : exiv2->nativePreviews())
                if (!inside(p.position_, p.size_))
                    return;
            Exiv2::PreviewManager previews(*exiv2);
            Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
            // The properties carry no position, so here the size alone is held against the file
            // length. Entries with sides above 65535 are dropped as well, before the largest is
            // chosen.
            std::erase_if(list, [&](const Exiv2::PreviewProperties &p) {
                return !inside(0, p.size_) || p.width_ > 65535 || p.height_ > 65535;
            });
            if (list.empty())
                return;
            // The list is sorted by size, smallest first.
            const Exiv2::PreviewImage preview = previews.getPreviewImage(list.back());
            picture = QImage::fromData(preview.pData(), int(preview.size()));
        },
        error);
    // Covers an empty list as well as preview data that Qt cannot decode. A text that is already
    // there is kept, as it tells more.
    if (picture.isNull() && error && error->isEmpty())
        *error = QStringLiteral("no preview picture in the file");
    return picture;
}

// An invalid `bound`, the default of picture(), means full size. The result is already upright, so
// it must not go through upright() again.
QImage readWithQt(const QByteArray &bytes, QSize bound, QString *error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Some formats cannot tell their size before decoding; they are read in full and picture()
    // scales them afterwards.
    if (bound.isValid() && reader.size().isValid()) {
        // Scaling happens before the EXIF turn: a quarter turn swaps the bound's sides.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // Example: a stored 4000x3000 picture with orientation 6 and a bound of 800x600 is fitted
        // into 600x800, giving 600x450, and the turn makes it 450x600. The tested flag bit is also
        // part of Qt's 270 degree value, so both quarter turns count.
        const QSize fit = turned ? bound.transposed() : bound;
        // Pictures are only ever scaled down. A very thin one could round to nothing: 10000x1
        // fitted into 100x100 gives 100x0, which expandedTo lifts to 100x1.
        const QSize full = reader.size();
        if (full.width() > fit.width() || full.height() > fit.height())
            reader.setScaledSize(full.scaled(fit, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    QImage picture = reader.read();
    if (picture.isNull() && error)
        *error = reader.errorString();
    return picture;
}

// A missing entry counts as 1, upright as stored.
int orientationOf(const QVariantMap &properties) {
    return properties.value(QStringLiteral("Orientation"), 1).toInt();
}

} // namespace

std::optional<ImageSource> ImageSource::fromFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return fromBytes(file.readAll(), error);
}

// `data` and `properties` below are references into `source`, so each step fills the result in
// place and later steps can see what earlier ones found. The size in particular is taken from the
// first reader that knows it.
std::optional<ImageSource> ImageSource::fromBytes(QByteArray bytes, QString *error) {
    ImageSource source;
    source.bytes_ = std::move(bytes);
    const QByteArray &data = source.bytes_;
    QVariantMap &properties = source.properties_;
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("the file is empty");
        return std::nullopt;
    }

    // This test has to come before Exiv2 is asked, and the branch returns on its own: none of the
    // steps after it apply to HEIF files.
    if (detail::looksLikeHeif(data)) {
        const auto facts = detail::readHeif(data, error);
        if (!facts)
            return std::nullopt;
        source.type_ = detail::heicType().identifier;
        source.exiv2Type_ = detail::heicType().exiv2Type;
        source.imageCount_ = facts->imageCount;
        properties.insert(QStringLiteral("PixelWidth"), facts->width);
        properties.insert(QStringLiteral("PixelHeight"), facts->height);
        // Exiv2 0.27 finds no EXIF in HEIC files; libheif hands over the block and Exiv2's
        // parser reads it. A damaged block costs the properties, not the picture.
        QString ignored;
        // EXIF and XMP share one guarded call: if the EXIF block throws, the XMP is skipped too,
        // while the type, count and size set above stay.
        guarded(
            [&] {
                Exiv2::ExifData exif;
                if (!facts->exif.isEmpty())
                    Exiv2::ExifParser::decode(
                        exif, reinterpret_cast<const Exiv2::byte *>(facts->exif.constData()),
                        std::uint32_t(facts->exif.size()));
                detail::addExif(exif, properties);
                const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
                if (orientation != exif.end()) {
                    const int turn = int(orientation->toLong());
                    properties.insert(QStringLiteral("Orientation"), turn);
                    // The size goes with the orientation as in every other photo: the stored
                    // one, which a viewer turns by the orientation. libheif's size is already
                    // turned, and with Orientation 6 a viewer would turn it twice.
                    const bool quarter = turn >= 5 && turn <= 8;
                    // Example: stored 4032x3024 with Orientation 6, and libheif reports 3024x4032.
                    // The sides match crosswise, so 4032x3024 is recorded. If libheif did not turn
                    // the picture, the sides do not match and its size stays.
                    if (quarter && facts->storedWidth == facts->height &&
                        facts->storedHeight == facts->width) {
                        properties.insert(QStringLiteral("PixelWidth"), facts->storedWidth);
                        properties.insert(QStringLiteral("PixelHeight"), facts->storedHeight);
                    }
                }
                Exiv2::XmpData xmp;
                // decode reports failure by a non-zero result rather than an exception, so a
                // broken packet is simply left out.
                if (!facts->xmp.isEmpty() &&
                    Exiv2::XmpParser::decode(xmp, facts->xmp.toStdString()) == 0)
                    detail::addXmp(xmp, properties);
            },
            &ignored);
        return source;
    }

    const bool read = guarded(
        [&] {
            const auto exiv2 = openExiv2(data);
            const detail::TypeRow *row = detail::typeOfExiv2(exiv2->imageType());
            // Exiv2 also opens types that have no row in the table. Throwing ends the lambda as a
            // failed read, and Qt gets its chance below.
            if (!row)
                throw Exiv2::Error(Exiv2::kerNotAnImage, "video or sidecar");
            source.type_ = row->identifier;
            source.exiv2Type_ = row->exiv2Type;
            exiv2->readMetadata();
            detail::addExif(exiv2->exifData(), properties);
            detail::addIptc(exiv2->iptcData(), properties);
            detail::addXmp(exiv2->xmpData(), properties);
            // A size Exiv2 does not know is left out instead of stored as 0, so that the
            // contains() tests further down let Qt or the EPS comments supply it.
            if (exiv2->pixelWidth() > 0 && exiv2->pixelHeight() > 0) {
                properties.insert(QStringLiteral("PixelWidth"), qlonglong(exiv2->pixelWidth()));
                properties.insert(QStringLiteral("PixelHeight"), qlonglong(exiv2->pixelHeight()));
            }
            const Exiv2::ExifData &exif = exiv2->exifData();
            const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (orientation != exif.end())
                properties.insert(QStringLiteral("Orientation"), int(orientation->toLong()));
        },
        error);

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A file whose metadata made Exiv2 throw comes here too. What was added before the throw
    // stays, and Qt's format name replaces the identifier: "jpeg" gives "public.jpeg", so the
    // {JFIF} step below still runs. When Qt cannot read it either, the error text from guarded is
    // the one returned.
    if (!read) {
        // Pictures Exiv2 does not know (icons, PNM ...) still show, without properties.
        if (!reader.canRead())
            return std::nullopt;
        source.type_ = QStringLiteral("public.%1").arg(QString::fromLatin1(reader.format()));
        if (error)
            error->clear();
    }
    if (!properties.contains(QStringLiteral("PixelWidth")) && reader.size().isValid()) {
        properties.insert(QStringLiteral("PixelWidth"), reader.size().width());
        properties.insert(QStringLiteral("PixelHeight"), reader.size().height());
    }
    if (source.type_ == u"com.adobe.encapsulated-postscript") {
        // Exiv2 reads an EPS's XMP only; its size and title are in its structuring comments.
        const detail::EpsFacts eps = detail::epsFacts(data);
        if (eps.width > 0 && !properties.contains(QStringLiteral("PixelWidth"))) {
            properties.insert(QStringLiteral("PixelWidth"), eps.width);
            properties.insert(QStringLiteral("PixelHeight"), eps.height);
        }
        // toMap() gives a copy, so the changed group has to be inserted again. A title from the
        // XMP wins over the one in the comments.
        QVariantMap dc = properties.value(QStringLiteral("{XMPDC}")).toMap();
        if (!eps.title.isEmpty() && !dc.contains(QStringLiteral("title"))) {
            dc.insert(QStringLiteral("title"), eps.title);
            properties.insert(QStringLiteral("{XMPDC}"), dc);
        }
    }
    // Qt may answer 0 or a negative number when it cannot count the images; a source holds at
    // least one.
    if (source.type_ == u"public.tiff" || source.type_ == u"com.compuserve.gif")
        source.imageCount_ = std::max(1, reader.imageCount());
    if (source.type_ == u"public.jpeg") {
        const QVariantMap jfif = detail::jfifGroup(data);
        if (!jfif.isEmpty())
            properties.insert(QStringLiteral("{JFIF}"), jfif);
    } else if (source.type_ == u"public.png") {
        const QVariantMap png = detail::pngGroup(data);
        if (!png.isEmpty())
            properties.insert(QStringLiteral("{PNG}"), png);
    } else if (source.type_ == u"com.compuserve.gif") {
        const QVariantMap gif = detail::gifGroup(data);
        if (!gif.isEmpty()) {
            properties.insert(QStringLiteral("{GIF}"), gif);
            // GIF pictures are palette colours of 8 bits at most, shown as RGB.
            properties.insert(QStringLiteral("ColorModel"), QStringLiteral("RGB"));
            properties.insert(QStringLiteral("Depth"), 8);
        }
    }
    return source;
}

// The row is null for types that only Qt recognised, and these take the last branch with Qt's
// readers.
QImage ImageSource::picture(QSize bound, QString *error) const {
    QImage picture;
    const detail::TypeRow *row = detail::typeOfIdentifier(type_);
    // No upright() here, since libheif hands over the picture already turned.
    if (row && row == &detail::heicType()) {
        picture = detail::decodeHeif(bytes_, error);
    } else if (row && row->raw) {
        picture = upright(largestPreview(bytes_, error), orientationOf(properties_));
    } else {
        picture = readWithQt(bytes_, bound, error);
        // TIFF-based raw files (NEF, DNG, ARW ...) that Qt cannot read show their preview.
        if (picture.isNull())
            picture = upright(largestPreview(bytes_, error), orientationOf(properties_));
        // The full picture is asked for (a stamp redraws it): a preview smaller than the
        // picture the file says it holds is no stand-in for it.
        const QSize stated(properties_.value(QStringLiteral("PixelWidth")).toInt(),
                           properties_.value(QStringLiteral("PixelHeight")).toInt());
        // Areas are compared, not sides, so a quarter turn makes no difference. With 6000x4000
        // stated, a 1616x1080 preview is refused when no bound is given. With a bound, any preview
        // is accepted.
        if (!picture.isNull() && !bound.isValid() && stated.isValid() &&
            picture.width() * picture.height() < stated.width() * stated.height()) {
            if (error)
                *error = QStringLiteral("the %1x%2 picture cannot be decoded (only a %3x%4 "
                                        "preview can)")
                             .arg(stated.width())
                             .arg(stated.height())
                             .arg(picture.width())
                             .arg(picture.height());
            picture = QImage();
        }
    }
    // Reaches the pictures not scaled while decoding: HEIF, previews and formats whose size Qt did
    // not know in advance. Smaller pictures are not enlarged.
    if (!picture.isNull() && bound.isValid() &&
        (picture.width() > bound.width() || picture.height() > bound.height()))
        picture = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QString propertyLabel(const QString &group, const QString &key) {
    const auto exiv2Key = detail::exiv2KeyOf(group, key);
    if (!exiv2Key)
        return {};
    QString label;
    QString ignored;
    guarded(
        [&] {
            std::string l;
            // rfind from position 0 tests the beginning of the key only, and the prefix picks the
            // key class. The constructors throw on names Exiv2 does not know; guarded catches that
            // and the label stays empty.
            if (exiv2Key->rfind("Exif.", 0) == 0)
                l = Exiv2::ExifKey(*exiv2Key).tagLabel();
            else if (exiv2Key->rfind("Iptc.", 0) == 0)
                l = Exiv2::IptcKey(*exiv2Key).tagLabel();
            else
                l = Exiv2::XmpKey(*exiv2Key).tagLabel();
            label = QString::fromStdString(l);
        },
        &ignored);
    return label;
}

} // namespace image
