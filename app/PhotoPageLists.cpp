// The Photos page's property-list commands: the exports of the selected photos' metadata, of the
// photo on display and of the detail fields as a template, and the imports that write copies of
// the selected photos with a list's entries. Lists and copies go into the storage location.
#include "app/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "app/MainWindowUi.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoPlist.h"
#include "photo/PhotoTable.h"
#include "ui/PRCustomeWindow.h"

#include <QFileDialog>
#include <QLineEdit>

// Turns the selected rows into file paths for the list exports and imports. A row past the end of
// items_ is dropped, and so is a movie, without any notice to the user. With four items of which
// item 2 is a movie, the rows 0, 2 and 5 give the path of item 0 alone.
QStringList PhotoPageController::selectedPaths() const {
    QStringList paths;
    for (int row : selectedRows())
        if (row < items_.size() && items_.at(row)->fileType() != u"Movie")
            paths << items_.at(row)->filePath();
    return paths;
}

// Every export ends here, so they all report in the batch status the same way.
void PhotoPageController::showListExport(const photo::ListExport &result) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = window_.storageLocation();
    // The unit of work is the one list written, however many photos went into it; photos left out
    // appear as skipped lines beside it.
    outcome.total = 1;
    for (const auto &[source, reason] : result.skipped)
        outcome.skipped.append({source, reason});
    if (result.ok) {
        outcome.outputs << result.path;
        // A list has no single source photo, so it stands as its own source, which keeps outputs
        // and outputSources the same length.
        outcome.outputSources << result.path;
    } else {
        outcome.failures.append({result.path, result.error});
    }
    window_.batchStatus()->showOutcome(outcome);
}

void PhotoPageController::exportList(photo::ListGroup group) {
    // With no photo selected the list is written empty.
    showListExport(photo::exportList(group, selectedPaths(), window_.storageLocation()));
}

void PhotoPageController::exportTable(photo::ListGroup group) {
    // With no photo selected the table holds its header alone.
    showListExport(photo::exportTable(group, selectedPaths(), window_.storageLocation()));
}

// A group picks the import for that kind of entry; without one the chosen file is applied as a
// template. A selection holding only movies counts as empty, since selectedPaths() drops them.
void PhotoPageController::importList(std::optional<photo::ListGroup> group) {
    const QStringList sources = selectedPaths();
    if (sources.isEmpty()) {
        alertNoSelection();
        return;
    }
    const QString list = window_.hooks.chooseList
                             ? window_.hooks.chooseList(ui_.mainWindow.get())
                             : QFileDialog::getOpenFileName(ui_.mainWindow.get(),
                                                            tr("Please select plist to import."));
    // An empty path means the panel was cancelled: nothing is written and no status appears.
    if (list.isEmpty())
        return;
    const photo::ListImport result =
        group ? photo::importList(*group, list, sources, window_.storageLocation())
              : photo::importTemplate(list, sources, window_.storageLocation());
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = window_.storageLocation();
    outcome.total = int(sources.size());
    // An error of the list itself is filed under the list's path, next to the lines of the photos.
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
    // A photo without an entry counts as a failure, not as skipped. Three photos and a list
    // matching two of them, both written, give a total of 3 with two outputs and one failure.
    for (const QString &source : result.unmatched)
        outcome.failures.append({source, tr("the list has no entry for this photo")});
    window_.batchStatus()->showOutcome(outcome);
}

// Works on chosenPath_ and not on the selected rows, so selectedPaths() and its movie filter play
// no part.
void PhotoPageController::exportShownPhoto() {
    if (chosenPath_.isEmpty()) {
        window_.hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                               tr("Please select at least one item to process."));
        return;
    }
    showListExport(photo::exportPhotoProperties(chosenPath_, window_.storageLocation()));
}

void PhotoPageController::exportTemplate() {
    QVariantMap fields;
    // A row is taken only when the window has a field for its outlet and the template knows its
    // name. The text is read as it stands in the field, and an empty field still goes in as an
    // empty value.
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
        const QString name = QString::fromLatin1(row.name);
        if (QLineEdit *field = ui_.photoFieldOutlets.value(QString::fromLatin1(row.outlet));
            field && photo::templateKeys().contains(name))
            fields.insert(name, field->text());
    }
    showListExport(photo::exportTemplate(fields, window_.storageLocation()));
}
