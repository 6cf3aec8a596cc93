// The media list's metadata list and artwork commands: the exports of the selected or all items'
// artwork as JPEG pictures, the exports of the selected items' metadata (all fields, or the
// fields the user chooses) as "metadata.plist", and the reload of such a list into copies of the
// selected files. Everything goes into the storage location; the sources stay as they are.
#include "app/MetadataListController.h"

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "metadata/lists/ArtworkExport.h"
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/MetadataReload.h"
#include "metadata/lists/MetadataTable.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "platform/Workspace.h"
#include "ui/PRCustomeWindow.h"

#include <QFileDialog>

MetadataListController::MetadataListController(AppDelegate &window, QObject *parent)
    : QObject(parent), window_(window), ui_(window.ui()) {}

// Sorts the export's result into one outcome for the status line: written pictures as outputs,
// refusals as failures, and items without artwork as skipped rather than failed.
void MetadataListController::exportArtwork(const QList<IKImageItemPtr> &items) {
    if (items.isEmpty()) {
        window_.showStatus(tr("No item to export the artwork of"));
        return;
    }
    const metadatalist::ArtworkExport result =
        metadatalist::exportArtwork(items, window_.storageLocation(), window_.keepsEarlierResults(),
                                    window_.workspacePointer().get());
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = window_.storageLocation();
    // The two lists run in parallel: the source at a position belongs to the output at the same
    // position, so both must grow together.
    for (const metadatalist::ArtworkOutput &w : result.written) {
        outcome.outputs << w.output;
        outcome.outputSources << w.source;
    }
    for (const metadatalist::Refusal &f : result.failures)
        outcome.failures.append({f.source, f.reason});
    for (const QString &source : result.withoutArtwork)
        outcome.skipped.append({source, tr("no artwork")});
    outcome.total = int(items.size());
    window_.batchStatus()->showOutcome(outcome);
}

void MetadataListController::exportList(const QList<IKImageItemPtr> &items,
                                        const std::optional<QStringList> &fields) {
    // With no item selected the list is written empty.
    showExport(metadatalist::exportList(items, window_.storageLocation(), fields,
                                        window_.keepsEarlierResults()),
               items);
}

void MetadataListController::exportTable(const QList<IKImageItemPtr> &items,
                                         const std::optional<QStringList> &fields) {
    // With no item selected the table holds its header alone.
    showExport(metadatalist::exportTable(items, window_.storageLocation(), fields,
                                         window_.keepsEarlierResults()),
               items);
}

// Shared end of exportList() and exportTable(). Many items go into one file, so the total counts
// the items while there is at most one output: 5 items of which 1 is skipped give a total of 5,
// one output and one skipped entry.
void MetadataListController::showExport(const metadatalist::ListExport &result,
                                        const QList<IKImageItemPtr> &items) {
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = window_.storageLocation();
    outcome.total = int(items.size());
    if (result.ok) {
        outcome.outputs << result.path;
        // The file is gathered from many items and has no single source, so its own path fills the
        // place and keeps the two lists the same length.
        outcome.outputSources << result.path;
        // The workspace pointer may be null, so the workspace is used only after this check.
        if (window_.workspacePointer())
            window_.workspace().selectFile(result.path, window_.storageLocation());
    } else {
        outcome.failures.append({result.path, result.error});
    }
    // Collisions are added whether or not the file was written, so a successful export can still
    // show failures.
    for (const metadatalist::Refusal &c : result.collisions)
        outcome.failures.append({c.source, c.reason});
    for (const QList<metadatalist::Refusal> *list : {&result.notMedia, &result.skipped})
        for (const metadatalist::Refusal &s : *list)
            outcome.skipped.append({s.source, s.reason});
    window_.batchStatus()->showOutcome(outcome);
}

// Checks the selection before asking for a file, so that the user does not pick a list that has
// nothing to go into.
void MetadataListController::chooseListToReload() {
    if (window_.selectedRows().isEmpty()) {
        window_.hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                               tr("Please select at least one item to process."));
        return;
    }
    // A hook, when set, answers in place of the file dialog; both signal a cancel with an empty
    // path.
    const QString list =
        window_.hooks.chooseList
            ? window_.hooks.chooseList(ui_.mainWindow.get())
            : QFileDialog::getOpenFileName(ui_.mainWindow.get(),
                                           tr("Please select extracted metadata plist to reload."));
    // A cancel is passed on as code 0 with no paths, a choice as code 1 with its path.
    // reloadList() takes the same kind of pair and does nothing unless the code is 1 and a path is
    // there.
    window_.openPanelDidEnd16(list.isEmpty() ? 0 : 1,
                              list.isEmpty() ? QStringList() : QStringList{list});
}

// Reads the chosen file as a table or a property list, hands its entries with the selected rows to
// the matching reload function, and then lets the batch status follow the report of the writes.
// Only the first path is used.
void MetadataListController::reloadList(int returnCode, const QStringList &paths) {
    if (returnCode != 1 || paths.isEmpty())
        return;
    QString error;
    // A spreadsheet table (".csv", ".tsv") or a property list.
    const bool isTable = csv::isTablePath(paths.first());
    // Just one of the two is filled, depending on the file's ending. Both still empty below means
    // that the read failed and that the error text goes with it.
    std::optional<QVariantMap> list;
    std::optional<csv::Table> table;
    if (isTable)
        table = metadatalist::readTable(paths.first(), &error);
    else
        list = metadatalist::readList(paths.first(), &error);
    if (!list && !table) {
        // Said, not swallowed: a list that does not read writes nothing.
        CommandOutcome outcome;
        outcome.kind = CommandOutcome::Kind::Save;
        outcome.storageFolder = window_.storageLocation();
        outcome.failures.append({paths.first(), error});
        window_.batchStatus()->showOutcome(outcome);
        return;
    }
    // All writers of this reload get this context, and its report is what the batch status follows
    // at the end, so a second context would split the count.
    writers::WriterContext context =
        writers::WriterContext::standard(window_.storageLocation(), window_.workspacePointer());
    context.keepEarlierResults = window_.keepsEarlierResults();
    // One writer for each kind of file. Most forward to the window's own reload methods through
    // lambdas that capture this controller, so it must be alive whenever one is called; MXF goes
    // straight to a library function.
    metadatalist::ReloadWriters reload;
    reload.mp3 = [this](const IKImageItem &item, const QVariant &entry,
                        const writers::WriterContext &c) {
        window_.ReloadMp3MetadateItem(item, entry, c);
    };
    reload.flac = [this](const IKImageItem &item, const QVariant &entry,
                         const writers::WriterContext &c) {
        window_.ReloadChangedFlaCAuidoExifItem(item, entry, c);
    };
    reload.audio = [this](const IKImageItem &item, const QVariant &entry,
                          const writers::WriterContext &c) {
        window_.ReloadChangedAuidoExifDateItem(item, entry, c);
    };
    reload.mxf = metadatalist::reloadMxfItem;
    reload.video = [this](const IKImageItem &item, const QVariant &entry,
                          const writers::WriterContext &c) {
        window_.ReloadChangedVideoExifDateAction(item, entry, c);
    };
    // Selected rows are positions in this list, so both must come from the same state of the
    // window.
    const QList<IKImageItemPtr> &items = window_.mediaList().items();
    int lines = 0;
    QList<CommandOutcome::Failure> skipped;
    if (table) {
        // Keeps the selected rows that exist, hold an item and are of a kind that can have an
        // entry. With rows 0, 3 and 9 selected in a list of 5, row 9 is dropped. An empty result
        // thus means that nothing selected could be reloaded.
        QList<int> rows;
        for (int row : window_.selectedRows())
            if (row >= 0 && row < items.size() && items[row] &&
                metadatalist::entryKindOf(items[row]->filePath()) != metadatalist::EntryKind::None)
                rows << row;
        const metadatalist::TableReload done =
            metadatalist::reloadFromTable(*table, items, rows, context, reload);
        // Columns that name no field are said once, for the table.
        if (!done.ignoredColumns.isEmpty())
            skipped.append(
                {paths.first(), tr("the table's columns %1 name no field and were left alone")
                                    .arg(done.ignoredColumns.join(u", "_qs))});
        for (const QString &source : done.unchanged)
            skipped.append({source, tr("its row holds nothing that differs from the file")});
        lines = done.lines;
        // A note about ignored columns may already be in the list; left there, it would keep the
        // check below from giving its message.
        if (rows.isEmpty())
            skipped.clear(); // nothing selected to reload: said as such below
    } else {
        // Here the selection is passed on as it is, without the filtering done for a table.
        lines = metadatalist::reloadFromList(items, window_.selectedRows(), *list, context, reload);
    }
    // No lines but some skipped entries is not this case: a single selected file whose row changes
    // nothing goes on to the batch status, which is given the reason.
    if (lines == 0 && skipped.isEmpty()) {
        window_.showStatus(tr("No audio or video file is selected: nothing was reloaded"));
        return;
    }
    // The status line ends with the count of written and failed copies once the last export is in.
    window_.batchStatus()->followReport(context.report, lines, CommandOutcome::Kind::Save,
                                        window_.storageLocation(), skipped);
}
