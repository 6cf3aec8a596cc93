// The Photos page's property-list commands by their names; the photo page controller writes the
// lists and the copies.
#include "app/AppDelegate.h"

#include <QAction>

namespace {

struct ListCommand {
    const char *action;
    photo::ListGroup group;
};
constexpr ListCommand kExports[] = {
    {"ExportTIFFtoPlistAction", photo::ListGroup::Tiff},
    {"ExportExiftoPlistAction", photo::ListGroup::Exif},
    {"ExportExifAndIiFFDataToPlist", photo::ListGroup::ExifTiff},
    {"ExportExifAndGPSDataToPlist", photo::ListGroup::ExifGps},
    {"WriteExifDataToPlist", photo::ListGroup::All},
};
// The same exports as spreadsheet tables.
constexpr ListCommand kTableExports[] = {
    {"ExportTiffToTable", photo::ListGroup::Tiff},
    {"ExportExifToTable", photo::ListGroup::Exif},
    {"ExportExifAndTiffToTable", photo::ListGroup::ExifTiff},
    {"ExportExifAndGpsToTable", photo::ListGroup::ExifGps},
    {"ExportAllMetadataToTable", photo::ListGroup::All},
};
// Mirrors the export table group by group. The action strings are the keys the commands are
// registered under, so their spelling has to stay as it is, including where an import's name reads
// like an export.
constexpr ListCommand kImports[] = {
    {"ImportTIFFtoPlistAction", photo::ListGroup::Tiff},
    {"ImportExiFtoPlistAction", photo::ListGroup::Exif},
    {"ImportExiFAndTiffPlistAction", photo::ListGroup::ExifTiff},
    {"ImportExiFAndGPSPlistAction", photo::ListGroup::ExifGps},
    {"ImportMetaDataPlistAction", photo::ListGroup::All},
};

} // namespace

void AppDelegate::registerPhotoListCommands() {
    for (const ListCommand &command : kExports) {
        const photo::ListGroup group = command.group;
        registerCommand(QString::fromLatin1(command.action),
                        [this, group](QAction *) { photoPage_.exportList(group); });
    }
    for (const ListCommand &command : kTableExports) {
        const photo::ListGroup group = command.group;
        registerCommand(QString::fromLatin1(command.action),
                        [this, group](QAction *) { photoPage_.exportTable(group); });
    }
    for (const ListCommand &command : kImports) {
        const photo::ListGroup group = command.group;
        registerCommand(QString::fromLatin1(command.action),
                        [this, group](QAction *) { photoPage_.importList(group); });
    }
    registerCommand(QStringLiteral("ImportTemplateDataPlistAction"),
                    [this](QAction *) { photoPage_.importList(std::nullopt); });
    registerCommand(QStringLiteral("WriteSelectedItemsExifDataToPlist"),
                    [this](QAction *) { photoPage_.exportShownPhoto(); });
    registerCommand(QStringLiteral("ExportTemplateDataToPlist"),
                    [this](QAction *) { photoPage_.exportTemplate(); });
}
