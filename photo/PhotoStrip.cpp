/*
 * Looks up strip commands and writes copies of photos with the chosen metadata groups taken out.
 * writeStrippedPhoto gives writeCheckedCopy two callbacks: one strips the staged copy in place,
 * the other runs firstFault on the properties of the source and of the copy as read back.
 * firstFault looks first for groups that should be gone, then for changes in what should have
 * stayed, and its text becomes the error of the result. The command table is constant, so the
 * lookups can be called in any order.
 */
#include "photo/PhotoStrip.h"

#include "photo/PropertyTree.h"

#include <QDir>

#include <array>

namespace photo {
namespace {

using image::Removal;

// stripCommandNamed returns the first match, so an action or name must not occur twice. The row
// count is part of the type: a new row needs it raised, and a count above the rows would leave a
// zeroed entry.
const std::array<StripCommand, 5> kCommands = {{
    {"DeleteExifAndGPSData", "exif-gps", Removal::ExifAndGps, "NoExifAndGPS_"},
    {"DeleteAllPhotoMetadataData", "all", Removal::Everything, "NoExifAndGPS_"},
    {"RemoveIPTCDataFromPhoto", "iptc", Removal::Iptc, "NoIPTC_"},
    {"RemoveExifDataFromPhoto", "exif", Removal::Exif, "NoExif_"},
    {"RemoveGPSDataFromPhoto", "gps", Removal::Gps, "NoGPS_"},
}};

// The groups a removal takes away; every other group must come through unchanged.
QStringList removedGroups(Removal removal) {
    switch (removal) {
    case Removal::Exif:
        return {QStringLiteral("{Exif}")};
    case Removal::Gps:
        return {QStringLiteral("{GPS}")};
    case Removal::ExifAndGps:
        return {QStringLiteral("{Exif}"), QStringLiteral("{GPS}")};
    case Removal::Iptc:
        return {QStringLiteral("{IPTC}")};
    case Removal::Everything:
        return {QStringLiteral("{Exif}"), QStringLiteral("{GPS}"), QStringLiteral("{IPTC}"),
                QStringLiteral("{ExifAux}")};
    }
    // Reached only by a value without a case above; firstFault then expects all four groups it
    // compares to be unchanged.
    return {};
}

// Where a file keeps its picture data: a rewritten TIFF may keep the same strips elsewhere.
bool isPlacement(const QString &key) {
    // Only the offsets are exempt: an entry such as StripByteCounts is still compared.
    return key == u"StripOffsets" || key == u"TileOffsets";
}

// The first entry that differs, compared as the property tree shows them (the written copy may
// store a value in another, equal form); empty when none does.
QString firstDifferentEntry(const QVariantMap &a, const QVariantMap &b) {
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    // Presence is compared before the text, because an absent entry also reads as an empty text
    // and would pass for a present but empty one.
    for (const QString &key : std::as_const(keys))
        if (!isPlacement(key) && (a.contains(key) != b.contains(key) ||
                                  valueText(a.value(key)) != valueText(b.value(key))))
            return key;
    return {};
}

// What the stripped copy is checked for; the first fault, or none.
QString firstFault(const QVariantMap &before, const QVariantMap &after, Removal removal) {
    const QStringList removed = removedGroups(removal);
    for (const QString &group : removed)
        if (!after.value(group).toMap().isEmpty())
            return QStringLiteral("the copy still holds %1").arg(group);
    // An orientation missing on both sides counts as equal; one missing on a single side is a
    // fault, as the picture would then be shown turned differently.
    if (valueText(before.value(QStringLiteral("Orientation"))) !=
        valueText(after.value(QStringLiteral("Orientation"))))
        return QStringLiteral("the copy's orientation changed");
    // With everything removed there is no group left that has to match the source.
    if (removal == Removal::Everything)
        return {};
    for (const QString &group : {QStringLiteral("{TIFF}"), QStringLiteral("{Exif}"),
                                 QStringLiteral("{GPS}"), QStringLiteral("{IPTC}")}) {
        if (removed.contains(group))
            continue;
        const QString entry =
            firstDifferentEntry(before.value(group).toMap(), after.value(group).toMap());
        if (!entry.isEmpty())
            return QStringLiteral("the copy's %1 %2 differs from the source's").arg(group, entry);
    }
    return {};
}

} // namespace

std::span<const StripCommand> stripCommands() {
    return kCommands;
}

// Matches exactly, case included. The pointer is into the constant table, so it stays valid and is
// not the caller's to free.
const StripCommand *stripCommandNamed(const QString &name) {
    for (const StripCommand &c : kCommands)
        if (name == QLatin1String(c.action) || name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Only builds the path: with the "gps" command "a.jpg" becomes "NoGPS_a.jpg" in device mode and
// stays "a.jpg" otherwise.
QString stripTarget(const QString &storage, const QString &fileName, const StripCommand &command,
                    bool deviceMode) {
    return QDir(storage).filePath(deviceMode ? QLatin1String(command.devicePrefix) + fileName
                                             : fileName);
}

PhotoWriteResult writeStrippedPhoto(const QString &source, const QString &output,
                                    image::Removal removal) {
    return writeCheckedCopy(
        source, output,
        QStringLiteral("the photo is already in the storage location; its copy would replace it"),
        [removal](const QString &copy, QString *error) {
            return image::removeProperties(copy, removal, error);
        },
        [removal](const QVariantMap &original, const QVariantMap &written) {
            return firstFault(original, written, removal);
        });
}

} // namespace photo
