// The media list's metadata list and artwork commands: the exports of the selected or all items'
// artwork as JPEG pictures, the exports of the selected items' metadata (all fields, or the
// fields the user chooses) as "metadata.plist", and the reload of such a list into copies of the
// selected files. Everything goes into the storage location; the sources stay as they are.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "metadata/lists/ArtworkExport.h"
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/MetadataReload.h"
#include "metadata/writers/WriteReport.h"
#include "metadata/writers/WriterContext.h"
#include "platform/Localization.h"
#include "ui/PRCustomeWindow.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The field chooser of "Export Chosen Metadata": one box per key, all ticked at first.
std::optional<QStringList> chooseFieldsInDialog(QWidget *parent, const QStringList &keys) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("chooseListFieldsWindow"));
    dialog.setWindowTitle(tr("Export Chosen Metadata"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Choose the fields to export:"), &dialog));
    auto *grid = new QGridLayout;
    QList<QCheckBox *> boxes;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        auto *box = new QCheckBox(tr(keys[i].toUtf8().constData()), &dialog);
        box->setObjectName(keys[i]);
        box->setChecked(true);
        grid->addWidget(box, int(i / 3), int(i % 3));
        boxes << box;
    }
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList chosen;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (boxes[i]->isChecked())
            chosen << keys[i];
    return chosen;
}

} // namespace

void AppDelegate::registerMetadataExportCommands() {
    registerCommand(QStringLiteral("ExportAllArtWokrmetadataAction"),
                    [this](QAction *) { exportArtworkOf(localPhotoItemArray.items()); });
    registerCommand(QStringLiteral("ExportSelectedArtWokrmetadataAction"),
                    [this](QAction *) { exportArtworkOf(selectedItems()); });
    registerCommand(QStringLiteral("ExportSelectedItemAllmetadataAction"),
                    [this](QAction *) { exportMetadataListOf(selectedItems(), std::nullopt); });
    registerCommand(QStringLiteral("ExportSelectedItemSelectedmetadataAction"), [this](QAction *) {
        const QStringList keys = metadatalist::exportKeys();
        const std::optional<QStringList> fields =
            hooks.chooseListFields ? hooks.chooseListFields(ui_.mainWindow.get(), keys)
                                   : chooseFieldsInDialog(ui_.mainWindow.get(), keys);
        if (!fields)
            return;
        if (fields->isEmpty()) {
            showStatus(tr("No field was chosen: nothing was exported"));
            return;
        }
        exportMetadataListOf(selectedItems(), fields);
    });
    registerCommand(QStringLiteral("ReloadMetaDataPlistAction"),
                    [this](QAction *) { ReloadMetaDataPlistAction(); });
}

QList<IKImageItemPtr> AppDelegate::selectedItems() const {
    // In list order, as every command over the selection walks it.
    QList<int> rows = selectedRows();
    std::sort(rows.begin(), rows.end());
    QList<IKImageItemPtr> items;
    for (int row : rows)
        if (row >= 0 && row < localPhotoItemArray.size())
            items << localPhotoItemArray.at(row);
    return items;
}

void AppDelegate::exportArtworkOf(const QList<IKImageItemPtr> &items) {
    if (items.isEmpty()) {
        showStatus(tr("No item to export the artwork of"));
        return;
    }
    const metadatalist::ArtworkExport result = metadatalist::exportArtwork(
        items, storagelocation, keepsEarlierResults(), workspace_.get());
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storagelocation;
    for (const metadatalist::ArtworkOutput &w : result.written) {
        outcome.outputs << w.output;
        outcome.outputSources << w.source;
    }
    for (const metadatalist::Refusal &f : result.failures)
        outcome.failures.append({f.source, f.reason});
    for (const QString &source : result.withoutArtwork)
        outcome.skipped.append({source, tr("no artwork")});
    outcome.total = int(items.size());
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::exportMetadataListOf(const QList<IKImageItemPtr> &items,
                                       const std::optional<QStringList> &fields) {
    // With no item selected the list is written empty.
    const metadatalist::ListExport result =
        metadatalist::exportList(items, storagelocation, fields, keepsEarlierResults());
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Process;
    outcome.storageFolder = storagelocation;
    outcome.total = int(items.size());
    if (result.ok) {
        outcome.outputs << result.path;
        outcome.outputSources << result.path;
        if (workspace_)
            workspace_->selectFile(result.path, storagelocation);
    } else {
        outcome.failures.append({result.path, result.error});
    }
    for (const metadatalist::Refusal &c : result.collisions)
        outcome.failures.append({c.source, c.reason});
    for (const QList<metadatalist::Refusal> *list : {&result.notMedia, &result.skipped})
        for (const metadatalist::Refusal &s : *list)
            outcome.skipped.append({s.source, s.reason});
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::ReloadMetaDataPlistAction() {
    if (selectedRows().isEmpty()) {
        hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                       tr("Please select at least one item to process."));
        return;
    }
    const QString list =
        hooks.chooseList
            ? hooks.chooseList(ui_.mainWindow.get())
            : QFileDialog::getOpenFileName(ui_.mainWindow.get(),
                                           tr("Please select extracted metadata plist to reload."));
    openPanelDidEnd16(list.isEmpty() ? 0 : 1, list.isEmpty() ? QStringList() : QStringList{list});
}

void AppDelegate::openPanelDidEnd16(int returnCode, const QStringList &paths) {
    if (returnCode != 1 || paths.isEmpty())
        return;
    QString error;
    const std::optional<QVariantMap> list = metadatalist::readList(paths.first(), &error);
    if (!list) {
        // Said, not swallowed: a list that does not read writes nothing.
        CommandOutcome outcome;
        outcome.kind = CommandOutcome::Kind::Save;
        outcome.storageFolder = storagelocation;
        outcome.failures.append({paths.first(), error});
        batchStatus()->showOutcome(outcome);
        return;
    }
    writers::WriterContext context = writers::WriterContext::standard(storagelocation, workspace_);
    context.keepEarlierResults = keepsEarlierResults();
    metadatalist::ReloadWriters reload;
    reload.mp3 = [this](const IKImageItem &item, const QVariant &entry,
                        const writers::WriterContext &c) { ReloadMp3MetadateItem(item, entry, c); };
    reload.flac = [this](const IKImageItem &item, const QVariant &entry,
                         const writers::WriterContext &c) {
        ReloadChangedFlaCAuidoExifItem(item, entry, c);
    };
    reload.audio = [this](const IKImageItem &item, const QVariant &entry,
                          const writers::WriterContext &c) {
        ReloadChangedAuidoExifDateItem(item, entry, c);
    };
    reload.mxf = metadatalist::reloadMxfItem;
    reload.video = [this](const IKImageItem &item, const QVariant &entry,
                          const writers::WriterContext &c) {
        ReloadChangedVideoExifDateAction(item, entry, c);
    };
    const int lines = metadatalist::reloadFromList(localPhotoItemArray.items(), selectedRows(),
                                                   *list, context, reload);
    if (lines == 0) {
        showStatus(tr("No audio or video file is selected: nothing was reloaded"));
        return;
    }
    // The status line ends with the count of written and failed copies once the last export is in.
    batchStatus_->followReport(context.report, lines, CommandOutcome::Kind::Save, storagelocation);
}

void AppDelegate::ReloadMp3MetadateItem(const IKImageItem &item, const QVariant &entry,
                                        const writers::WriterContext &context) {
    metadatalist::reloadMp3Item(item, entry, context);
}

void AppDelegate::ReloadChangedFlaCAuidoExifItem(const IKImageItem &item, const QVariant &entry,
                                                 const writers::WriterContext &context) {
    metadatalist::reloadFlacItem(item, entry, context);
}

void AppDelegate::ReloadChangedAuidoExifDateItem(const IKImageItem &item, const QVariant &entry,
                                                 const writers::WriterContext &context) {
    metadatalist::reloadAudioItem(item, entry, context);
}

void AppDelegate::ReloadChangedVideoExifDateAction(const IKImageItem &item, const QVariant &entry,
                                                   const writers::WriterContext &context) {
    metadatalist::reloadVideoItem(item, entry, context);
}
