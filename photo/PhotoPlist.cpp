/*
 * Writes photo properties to property list files and brings such files back into copies of photos,
 * either as a list with one entry per file name or as a template whose values go to all the given
 * photos. Exports read the photos, pick or rename their values and end in writeList. Imports read
 * and check the file first, then hand writeCopies a function that works out each photo's edit from
 * that photo's own properties. An edit is a map from group name to entries, which lets several
 * steps add to it in turn.
 */
#include "photo/PhotoPlist.h"

#include "core/DateText.h"
#include "photo/PhotoEdit.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoGps.h"
#include "platform/image/ImageSource.h"
#include "platform/image/MetadataCarry.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace photo {
namespace {

// The same keys name a group in a photo's properties, in an edit and in a list entry of several
// groups. A spelling that differs in one of them gives an empty map, not an error.
const QString kTiff = QStringLiteral("{TIFF}");
const QString kExif = QStringLiteral("{Exif}");
const QString kGps = QStringLiteral("{GPS}");
const QString kIptc = QStringLiteral("{IPTC}");

// Ties a group to the name it is asked for by and the file it is exported to. A new ListGroup
// value needs a row here and a case in both listEntry and importEdit.
struct GroupRow {
    ListGroup group;
    const char *name;
    const char *file;
};
constexpr GroupRow kGroups[] = {
    {ListGroup::Tiff, "tiff", "ExportTiffInfo.plist"},
    {ListGroup::Exif, "exif", "ExportExifInfo.plist"},
    {ListGroup::ExifTiff, "exif-tiff", "ExportExifandTiffInfo.plist"},
    {ListGroup::ExifGps, "exif-gps", "ExportExifandGPSInfo.plist"},
    {ListGroup::All, "all", "ExportAllMetadataInfo.plist"},
};

// Entries a list never brings into a photo: they describe the picture, not the photo.
bool neverImported(const QString &key) {
    // addChanged asks this for whichever group it handles, so a list with Orientation 6 does not
    // turn a photo whose own value is 1.
    static const QSet<QString> keys = {
        QStringLiteral("Orientation"),     QStringLiteral("PixelXDimension"),
        QStringLiteral("PixelYDimension"), QStringLiteral("ImageWidth"),
        QStringLiteral("ImageLength"),     QStringLiteral("PixelWidth"),
        QStringLiteral("PixelHeight"),
    };
    return keys.contains(key);
}

// TIFF tags of the picture's own encoding (strips, colours, density, the directory pointers):
// another file's values would not describe this picture.
bool encodingTag(const QString &key) {
    // Asked for the TIFF group only; the same key in another group passes. describesPictureLayout
    // adds further keys to the ones named here.
    static const QSet<QString> keys = {
        QStringLiteral("XResolution"),    QStringLiteral("YResolution"),
        QStringLiteral("ResolutionUnit"), QStringLiteral("ExifTag"),
        QStringLiteral("GPSTag"),         QStringLiteral("InterColorProfile"),
    };
    return keys.contains(key) || image::describesPictureLayout(key);
}

// Booleans and texts made of digits do not count. numberOf goes on to try such values as text,
// where "12" reads as 12 and a boolean gives none.
bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A value read back from a list equals the photo's own when only its Qt type differs (a list
// of texts, an integer as real, a rational read as double).
bool sameValue(const QVariant &a, const QVariant &b) {
    // The tolerance is relative to the larger magnitude. 1/3 against 0.3333333333 differs by about
    // 3.3e-11, below the limit of about 3.3e-10, and counts as the same; 2.8 against 2.81 does
    // not.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || std::fabs(x - y) <= 1e-9 * std::max(std::fabs(x), std::fabs(y));
    }
    // Texts and byte arrays are kept out of the list branch so that they are compared whole by the
    // last line. A QStringList and a QVariantList with equal items do meet here.
    if (a.canConvert<QVariantList>() && b.canConvert<QVariantList>() &&
        a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString &&
        a.typeId() != QMetaType::QByteArray && b.typeId() != QMetaType::QByteArray) {
        const QVariantList l = a.toList(), r = b.toList();
        if (l.size() != r.size())
            return false;
        // Items are compared in order and by the same loose rule, so [1, 2] equals [1.0, 2.0] but
        // not [2, 1].
        for (qsizetype i = 0; i < l.size(); ++i)
            if (!sameValue(l[i], r[i]))
                return false;
        return true;
    }
    return a == b;
}

void addChanged(QVariantMap &edit, const QString &group, const QVariantMap &given,
                const QVariantMap &properties) {
    const QVariantMap own = properties.value(group).toMap();
    QVariantMap entries = edit.value(group).toMap();
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (neverImported(it.key()) || (group == kTiff && encodingTag(it.key())))
            continue;
        // An absent key is tested apart because value() returns an invalid QVariant for it, which
        // should not decide whether the entry is new.
        if (!own.contains(it.key()) || !sameValue(own.value(it.key()), it.value()))
            entries.insert(it.key(), it.value());
    }
    // A group without changes stays out of the edit, so an edit with no changes at all remains an
    // empty map.
    if (!entries.isEmpty())
        edit.insert(group, entries);
}

// A missing value arrives as an invalid QVariant, turns into an empty text and so gives none.
std::optional<double> numberOf(const QVariant &v) {
    if (isNumber(v))
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A GPS group as a list holds it: positions as magnitudes with their reference letters.
void addGps(QVariantMap &edit, const QVariantMap &given, const QVariantMap &properties) {
    // Both coordinates are needed before anything is taken: a group that holds just an altitude or
    // a time stamp adds nothing to the edit.
    const auto latitude = numberOf(given.value(QStringLiteral("Latitude")));
    const auto longitude = numberOf(given.value(QStringLiteral("Longitude")));
    if (!latitude || !longitude)
        return;
    GpsValues values;
    // Taking the magnitude first makes a value that is already negative come out right: 33.9 and
    // -33.9 with "S" both give -33.9. Without the negative letter the sign stands as given, so
    // -33.9 with "N" stays -33.9.
    const auto signedBy = [](double v, const QVariant &ref, const char *negative) {
        return ref.toString().trimmed().compare(QLatin1String(negative), Qt::CaseInsensitive) == 0
                   ? -std::fabs(v)
                   : v;
    };
    values.latitude = signedBy(*latitude, given.value(QStringLiteral("LatitudeRef")), "S");
    values.longitude = signedBy(*longitude, given.value(QStringLiteral("LongitudeRef")), "W");
    if (const auto altitude = numberOf(given.value(QStringLiteral("Altitude")))) {
        const auto ref = numberOf(given.value(QStringLiteral("AltitudeRef")));
        // Reference 1 means below sea level, so 12 becomes -12. With another reference or none,
        // the altitude keeps its own sign.
        values.altitude = ref && *ref == 1 ? -std::fabs(*altitude) : *altitude;
    }
    if (const QString d = given.value(QStringLiteral("DateStamp")).toString(); !d.isEmpty())
        values.dateStamp = d;
    if (const QString t = given.value(QStringLiteral("TimeStamp")).toString(); !t.isEmpty())
        values.timeStamp = t;
    // A coordinate out of range drops the whole group, altitude and stamps included. The limits
    // themselves, 90 and 180, are accepted.
    if (std::fabs(*values.latitude) > 90 || std::fabs(*values.longitude) > 180)
        return;
    // insert replaces a whole group of the same name. That loses nothing here, because importEdit
    // puts no GPS group into the edit before this call.
    const QVariantMap gps = gpsEdit(properties, values);
    for (auto it = gps.begin(); it != gps.end(); ++it)
        edit.insert(it.key(), it.value());
}

bool liesIn(const QString &source, const QString &storage) {
    // Canonical paths see through symbolic links and are empty for a folder that does not exist,
    // so a storage folder still to be made holds no photo. A photo in a subfolder of the storage
    // does not count as lying in it.
    const QString folder = QDir(storage).canonicalPath();
    return !folder.isEmpty() && QFileInfo(source).absoluteDir().canonicalPath() == folder;
}

ListExport writeList(const QString &path, const QVariantMap &root) {
    ListExport result;
    result.path = path;
    // mkpath also makes missing parent folders and succeeds when the folder is already there. The
    // path is set in the result before this, so a failed export still tells where it was headed.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        result.error = QStringLiteral("the storage folder %1 cannot be made")
                           .arg(QFileInfo(path).absolutePath());
        return result;
    }
    result.ok = plist::writeXmlFile(path, root, &result.error);
    return result;
}

// Joins the two edits entry by entry, and an entry of `more` wins over one with the same key.
// Inserting the group as a whole would lose the entries that `edit` already holds for it.
void mergeEdit(QVariantMap &edit, const QVariantMap &more) {
    for (auto it = more.begin(); it != more.end(); ++it) {
        QVariantMap entries = edit.value(it.key()).toMap();
        const QVariantMap add = it.value().toMap();
        for (auto e = add.begin(); e != add.end(); ++e)
            entries.insert(e.key(), e.value());
        edit.insert(it.key(), entries);
    }
}

// Runs `write` for the photos with a list entry; the others are unmatched.
using EntryWrite = std::function<PhotoWriteResult(const QString &source, const QString &output,
                                                  const QVariantMap &properties)>;
// `entry` is asked by bare file name, once to sort the photos and again when a matched photo is
// written. It must give an entry both times, as the second answer is used without a test.
ListImport
writeCopies(const QStringList &sources, const QString &storage,
            const std::function<std::optional<QVariantMap>(const QString &)> &entry,
            const std::function<QVariantMap(const QVariantMap &, const QVariantMap &)> &editOf) {
    ListImport result;
    QStringList matched;
    for (const QString &source : sources) {
        if (entry(QFileInfo(source).fileName()))
            matched << source;
        else
            result.unmatched << source;
    }
    result.outcomes = writeEachPhoto(
        matched, storage, [&](const QString &source, const QString &output) -> PhotoWriteResult {
            // This check comes before the photo is opened, and the refusal is returned as the
            // result of this one photo.
            if (liesIn(source, storage))
                return {false, QStringLiteral("the photo lies in the storage location, its copy "
                                              "would replace it")};
            QString error;
            const auto photo = image::ImageSource::fromFile(source, &error);
            if (!photo)
                return {false, error};
            // The edit is worked out against the properties just read from this photo, so one
            // entry can lead to different edits for different photos. An empty edit is passed on
            // to the writer as well.
            const QVariantMap edit =
                editOf(*entry(QFileInfo(source).fileName()), photo->properties());
            return writeEditWithDates(source, output, edit);
        });
    return result;
}

} // namespace

// The match is exact and respects case: "exif-gps" gives ExifGps, "EXIF" gives none.
std::optional<ListGroup> listGroupNamed(const QString &name) {
    for (const GroupRow &row : kGroups)
        if (name == QLatin1String(row.name))
            return row.group;
    return std::nullopt;
}

QString listFileName(ListGroup group) {
    for (const GroupRow &row : kGroups)
        if (row.group == group)
            return QString::fromLatin1(row.file);
    return {};
}

// A single group gives its bare entries, with keys such as "Artist" at the top, while a combined
// one keeps the group names as a level above. importEdit reads these same shapes, so the two
// functions must change together.
QVariantMap listEntry(ListGroup group, const QVariantMap &properties) {
    const auto pair = [&](const QString &a, const QString &b) {
        QVariantMap value;
        // A group the photo lacks is left out rather than stored as an empty map.
        for (const QString &g : {a, b})
            if (properties.contains(g))
                value.insert(g, properties.value(g));
        return value;
    };
    switch (group) {
    case ListGroup::Tiff:
        return properties.value(kTiff).toMap();
    case ListGroup::Exif:
        return properties.value(kExif).toMap();
    case ListGroup::ExifTiff:
        return pair(kExif, kTiff);
    case ListGroup::ExifGps:
        return pair(kExif, kGps);
    case ListGroup::All:
        return properties;
    }
    return {};
}

// A photo that cannot be read goes to `skipped` with its error, and the others are still exported.
// The list is written even when no photo could be read.
ListExport exportList(ListGroup group, const QStringList &sources, const QString &storage) {
    QVariantMap root;
    QList<QPair<QString, QString>> skipped;
    for (const QString &source : sources) {
        QString error;
        const auto photo = image::ImageSource::fromFile(source, &error);
        if (!photo) {
            skipped.append({source, error});
            continue;
        }
        const QString name = QFileInfo(source).fileName();
        QString key = name;
        // Photos from different folders may share a name. Three called a.jpg get the keys "a.jpg",
        // "a.jpg (2)" and "a.jpg (3)", so no entry overwrites an earlier one.
        for (int n = 2; root.contains(key); ++n)
            key = QStringLiteral("%1 (%2)").arg(name).arg(n);
        root.insert(key, listEntry(group, photo->properties()));
    }
    ListExport result = writeList(QDir(storage).filePath(listFileName(group)), root);
    // The success flag speaks for the list file alone; callers have to look at `skipped` to learn
    // of unread photos.
    result.skipped = skipped;
    return result;
}

ListExport exportPhotoProperties(const QString &source, const QString &storage) {
    QString error;
    const auto photo = image::ImageSource::fromFile(source, &error);
    if (!photo) {
        ListExport result;
        result.error = error;
        return result;
    }
    // completeBaseName cuts at the last dot only, so "trip.day1.jpg" becomes "trip.day1.plist".
    return writeList(
        QDir(storage).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".plist")),
        photo->properties());
}

std::optional<QVariantMap> entryFor(const QVariantMap &list, const QString &fileName) {
    const auto it = list.constFind(fileName);
    if (it != list.constEnd())
        return it.value().toMap();
    // A list with a single entry serves a photo of whatever name, which lets one photo's values be
    // given to many. With two or more entries a name that is not found gives none, as does an
    // empty list.
    if (list.size() == 1)
        return list.first().toMap();
    return std::nullopt;
}

QVariantMap importEdit(ListGroup group, const QVariantMap &entry, const QVariantMap &properties) {
    QVariantMap edit;
    // A group missing from the entry reads as an empty map, and the steps below then add nothing
    // for it.
    const auto part = [&](const QString &g) { return entry.value(g).toMap(); };
    switch (group) {
    case ListGroup::Tiff:
        addChanged(edit, kTiff, entry, properties);
        break;
    case ListGroup::Exif:
        addChanged(edit, kExif, entry, properties);
        break;
    case ListGroup::ExifTiff:
        addChanged(edit, kExif, part(kExif), properties);
        addChanged(edit, kTiff, part(kTiff), properties);
        break;
    case ListGroup::ExifGps:
        addChanged(edit, kExif, part(kExif), properties);
        addGps(edit, part(kGps), properties);
        break;
    case ListGroup::All:
        // Four groups are taken from a full entry. Others it may hold, such as "{XMPDC}", and
        // top-level values such as PixelWidth are passed over. GPS goes through addGps so that its
        // signs and references are worked out together.
        addChanged(edit, kTiff, part(kTiff), properties);
        addChanged(edit, kExif, part(kExif), properties);
        addChanged(edit, kIptc, part(kIptc), properties);
        addGps(edit, part(kGps), properties);
        break;
    }
    return edit;
}

ListImport importList(ListGroup group, const QString &listPath, const QStringList &sources,
                      const QString &storage) {
    ListImport result;
    QString error;
    const auto read = plist::readFile(listPath, &error);
    // A file that cannot be read and one whose root is not a dictionary both end here, before a
    // photo is opened, and the message tells them apart.
    if (!read || read->typeId() != QMetaType::QVariantMap) {
        result.error = read ? QStringLiteral("%1 holds no dictionary").arg(listPath)
                            : QStringLiteral("%1: %2").arg(listPath, error);
        return result;
    }
    const QVariantMap list = read->toMap();
    // The list is captured by reference and outlives the call, while the group is copied into the
    // second function.
    return writeCopies(
        sources, storage, [&](const QString &name) { return entryFor(list, name); },
        [group](const QVariantMap &entry, const QVariantMap &properties) {
            return importEdit(group, entry, properties);
        });
}

QStringList templateKeys() {
    // The detail fields a user edits: every row after the file's own facts.
    QStringList keys;
    // Leaves 14 of the 18 rows, compared by member pointer so that a changed label or name has no
    // effect on the choice.
    for (const PhotoFieldRow &row : photoFieldRows())
        if (row.member != &PhotoFields::name && row.member != &PhotoFields::createdDate &&
            row.member != &PhotoFields::fileSize && row.member != &PhotoFields::imageSize)
            keys << QString::fromLatin1(row.name);
    return keys;
}

// Empty fields are included as empty texts, so the result has the same keys for whichever photo it
// was made from.
QVariantMap templateFields(const PhotoFields &fields) {
    QVariantMap values;
    for (const PhotoFieldRow &row : photoFieldRows())
        if (templateKeys().contains(QLatin1String(row.name)))
            values.insert(QString::fromLatin1(row.name), fields.*row.member);
    return values;
}

namespace {

// The template's keys: the property names the photo's groups use, without their groups, each
// from one detail field (by the plain name photo-info prints it). The camera make and model
// stand for the lens too, as the detail fields show a lens where a photo names no camera.
struct TemplateKey {
    // `key` is what stands in the template file, `field` the plain name of a row in
    // photoFieldRows. Latitude and longitude are absent because they are written as numbers with a
    // reference letter, not as texts.
    const char *key;
    const char *field;
};
// Row order matters where two keys share a field: Make stands before LensMake and Model before
// LensModel, so templateText finds the camera's value first.
constexpr TemplateKey kTemplateKeys[] = {
    {"Artist", "artist"},         {"ImageDescription", "description"},
    {"Copyright", "copyright"},   {"Make", "make"},
    {"Model", "model"},           {"LensMake", "make"},
    {"LensModel", "model"},       {"DateTimeDigitized", "cameraDate"},
    {"UserComment", "comment"},   {"Keywords", "keywords"},
    {"ObjectName", "objectName"}, {"DateStamp", "gpsDate"},
    {"TimeStamp", "gpsTime"},     {"Altitude", "altitude"},
};

// A template's value for a detail field: the property-name form ("Artist", or the full constant
// "kCGImagePropertyTIFFArtist"), else the form earlier builds wrote ("artist").
QString templateText(const QVariantMap &root, const char *field) {
    // All prefixes of one key are tried before the next row, so "make" looks for Make, then
    // kCGImagePropertyTIFFMake and the other prefixed forms, and only then for LensMake. A key
    // that is present ends the search even when its text is empty.
    for (const TemplateKey &k : kTemplateKeys)
        if (qstrcmp(k.field, field) == 0)
            for (const char *group : {"", "kCGImagePropertyTIFF", "kCGImagePropertyExif",
                                      "kCGImagePropertyIPTC", "kCGImagePropertyGPS"}) {
                const QString key = QLatin1String(group) + QLatin1String(k.key);
                if (root.contains(key))
                    return root.value(key).toString();
            }
    return root.value(QLatin1String(field)).toString();
}

// A signed coordinate: the property-name form is a signed real with its reference letter (a
// magnitude with "S" or "W" is read as negative), the earlier form a signed text.
QString templateCoordinate(const QVariantMap &root, const char *key, const char *negative,
                           const char *field) {
    for (const char *group : {"", "kCGImagePropertyGPS"}) {
        const QString name = QLatin1String(group) + QLatin1String(key);
        if (!root.contains(name))
            continue;
        bool ok = false;
        double value = root.value(name).toDouble(&ok);
        // A value that is no number is handed on as typed, so that parseGpsTexts can refuse it
        // with a message instead of it vanishing here.
        if (!ok)
            return root.value(name).toString();
        // The reference is looked up with the same prefix as the coordinate:
        // kCGImagePropertyGPSLatitude goes with kCGImagePropertyGPSLatitudeRef.
        const QString reference =
            root.value(name + QStringLiteral("Ref")).toString().trimmed().toUpper();
        if (reference == QLatin1String(negative))
            value = -std::fabs(value);
        // Returned as text because parseGpsTexts takes texts. Twelve significant digits leave nine
        // decimals for a longitude such as 151.2093.
        return QString::number(value, 'g', 12);
    }
    return root.value(QLatin1String(field)).toString();
}

} // namespace

ListExport exportTemplate(const QVariantMap &fields, const QString &storage) {
    QVariantMap root;
    // Keys without a value are written as empty texts, so the file shows what can be filled in;
    // importTemplate takes an empty text as not given.
    for (const TemplateKey &k : kTemplateKeys)
        root.insert(QLatin1String(k.key), fields.value(QLatin1String(k.field)).toString());
    // The position as signed reals with their references; a photo without one gets none (a
    // position of 0, 0 would be made up).
    const auto coordinate = [&](const char *field, const char *key, const char *positive,
                                const char *negative) {
        bool ok = false;
        const double value = fields.value(QLatin1String(field)).toString().trimmed().toDouble(&ok);
        // An empty or unreadable text leaves out both the coordinate and its reference.
        if (!ok)
            return;
        // Sign and letter are written to agree: -33.9 gives Latitude -33.9 with "S", which
        // templateCoordinate reads back as -33.9. Zero counts as north or east.
        root.insert(QLatin1String(key), value);
        root.insert(QLatin1String(key) + QStringLiteral("Ref"),
                    QLatin1String(value < 0 ? negative : positive));
    };
    coordinate("latitude", "Latitude", "N", "S");
    coordinate("longitude", "Longitude", "E", "W");
    return writeList(QDir(storage).filePath(kTemplateFileName), root);
}

ListImport importTemplate(const QString &templatePath, const QStringList &sources,
                          const QString &storage) {
    ListImport result;
    QString error;
    const auto read = plist::readFile(templatePath, &error);
    if (!read || read->typeId() != QMetaType::QVariantMap) {
        result.error = read ? QStringLiteral("%1 holds no dictionary").arg(templatePath)
                            : QStringLiteral("%1: %2").arg(templatePath, error);
        return result;
    }
    const QVariantMap root = read->toMap();
    // Blank text counts as not given, so a template's empty keys do not clear a photo's fields.
    // Other text is returned with its spaces intact.
    const auto given = [](const QString &value) {
        return value.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    const auto text = [&](const char *field) { return given(templateText(root, field)); };
    PhotoEditFields fields;
    fields.title = text("objectName");
    fields.artist = text("artist");
    fields.description = text("description");
    fields.copyright = text("copyright");
    fields.make = text("make");
    fields.model = text("model");
    fields.cameraDate = text("cameraDate");
    fields.comments = text("comment");
    fields.keywords = text("keywords");
    // Checked once before any copy is made, so a bad date stops the whole import instead of
    // failing photo by photo.
    if (fields.cameraDate && !DateText::read(fields.cameraDate->trimmed())) {
        result.error = QStringLiteral("the template's camera date %1 is no date "
                                      "(YYYY:MM:DD HH:MM:SS)")
                           .arg(*fields.cameraDate);
        return result;
    }
    const auto latitude = given(templateCoordinate(root, "Latitude", "S", "latitude"));
    const auto longitude = given(templateCoordinate(root, "Longitude", "W", "longitude"));
    std::optional<GpsValues> gps;
    // Without both coordinates the GPS part is left out altogether, including an altitude or
    // stamps the template may hold.
    if (latitude && longitude) {
        // Values that are not given go in as empty texts, which parseGpsTexts accepts as absent; a
        // bad one ends the import with its message.
        gps = parseGpsTexts({*latitude, *longitude, text("altitude").value_or(QString()),
                             text("gpsDate").value_or(QString()),
                             text("gpsTime").value_or(QString())},
                            &error);
        if (!gps) {
            result.error = QStringLiteral("the template's %1").arg(error);
            return result;
        }
    }
    if (fields.empty() && !gps) {
        // A template that names no field the photos can take writes nothing and says so.
        result.error = QStringLiteral("%1 holds no template field").arg(templatePath);
        return result;
    }
    // The template fits whatever photo is given: this function returns an entry for each name, so
    // `unmatched` stays empty. The entry itself is an empty map that the edit function ignores.
    return writeCopies(
        sources, storage, [](const QString &) { return std::optional<QVariantMap>(QVariantMap{}); },
        [fields, gps](const QVariantMap &, const QVariantMap &properties) {
            QString unused;
            // When editFor yields no edit, an empty one takes its place and the GPS entries can
            // still be merged in.
            QVariantMap edit = editFor(fields, properties, &unused).value_or(QVariantMap{});
            if (gps)
                mergeEdit(edit, gpsEdit(properties, *gps));
            return edit;
        });
}

} // namespace photo
