// The Photos page's property-list commands: the exports of the selected photos' metadata, of the
// photo on display and of the detail fields as a template, and the imports that write copies of
// the selected photos with a list's entries. Lists and copies go into the storage location.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoPlist.h"

#include "ui/PRCustomeWindow.h"

#include <QFileDialog>
#include <QLineEdit>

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
                        [this, group](QAction *) { exportPhotoList(group); });
    }
    for (const ListCommand &command : kImports) {
        const photo::ListGroup group = command.group;
        registerCommand(QString::fromLatin1(command.action),
                        [this, group](QAction *) { importPhotoList(group); });
    }
    registerCommand(QStringLiteral("ImportTemplateDataPlistAction"),
                    [this](QAction *) { importPhotoList(std::nullopt); });
    registerCommand(QStringLiteral("WriteSelectedItemsExifDataToPlist"), [this](QAction *) {
        if (currentChooseFilePath.isEmpty()) {
            hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                           tr("Please select at least one item to process."));
            return;
        }
        showListExport(photo::exportPhotoProperties(currentChooseFilePath, storagelocation));
    });
    registerCommand(QStringLiteral("ExportTemplateDataToPlist"), [this](QAction *) {
        QVariantMap fields;
        for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
            const QString name = QString::fromLatin1(row.name);
            if (QLineEdit *field = ui_.photoFieldOutlets.value(QString::fromLatin1(row.outlet));
                field && photo::templateKeys().contains(name))
                fields.insert(name, field->text());
        }
        showListExport(photo::exportTemplate(fields, storagelocation));
    });
}

QStringList AppDelegate::selectedPhotoPaths() const {
    QStringList paths;
    for (int row : selectedPhotoRows())
        if (row < localPhotoItems.size() && localPhotoItems.at(row)->fileType() != u"Movie")
            paths << localPhotoItems.at(row)->filePath();
    return paths;
}

void AppDelegate::showListExport(const photo::ListExport &result) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = storagelocation;
    outcome.total = 1;
    for (const auto &[source, reason] : result.skipped)
        outcome.skipped.append({source, reason});
    if (result.ok) {
        outcome.outputs << result.path;
        outcome.outputSources << result.path;
    } else {
        outcome.failures.append({result.path, result.error});
    }
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::exportPhotoList(photo::ListGroup group) {
    // With no photo selected the list is written empty.
    showListExport(photo::exportList(group, selectedPhotoPaths(), storagelocation));
}

void AppDelegate::importPhotoList(std::optional<photo::ListGroup> group) {
    const QStringList sources = selectedPhotoPaths();
    if (sources.isEmpty()) {
        hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                       tr("Please select at least one item to process."));
        return;
    }
    const QString list = hooks.chooseList
                             ? hooks.chooseList(ui_.mainWindow.get())
                             : QFileDialog::getOpenFileName(ui_.mainWindow.get(),
                                                            tr("Please select plist to import."));
    if (list.isEmpty())
        return;
    const photo::ListImport result = group
                                         ? photo::importList(*group, list, sources, storagelocation)
                                         : photo::importTemplate(list, sources, storagelocation);
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = storagelocation;
    outcome.total = int(sources.size());
    if (!result.error.isEmpty())
        outcome.failures.append({list, result.error});
    for (const photo::PhotoOutcome &o : result.outcomes) {
        if (o.ok) {
            outcome.outputs << o.output;
            outcome.outputSources << o.source;
        } else {
            outcome.failures.append({o.source, o.error});
        }
    }
    for (const QString &source : result.unmatched)
        outcome.failures.append({source, tr("the list has no entry for this photo")});
    batchStatus()->showOutcome(outcome);
}
