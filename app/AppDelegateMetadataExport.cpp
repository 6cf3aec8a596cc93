// The media list's metadata list and artwork commands by their names, the field chooser of
// "Export Chosen Metadata", and the reload writers by kind; the metadata list controller runs
// the exports and the reload.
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
    // The dialog lives on the stack and owns its widgets, so every way out of the function frees
    // them; the result must therefore be copied out as plain strings.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("chooseListFieldsWindow"));
    dialog.setWindowTitle(tr("Export Chosen Metadata"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Choose the fields to export:"), &dialog));
    auto *grid = new QGridLayout;
    QList<QCheckBox *> boxes;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The label is translated but the object name keeps the raw key, so a box can be found by
        // its key in any language.
        auto *box = new QCheckBox(tr(keys[i].toUtf8().constData()), &dialog);
        box->setObjectName(keys[i]);
        box->setChecked(true);
        // Three boxes to a row, filled from left to right: the fifth key, i = 4, goes to row 1,
        // column 1.
        grid->addWidget(box, int(i / 3), int(i % 3));
        boxes << box;
    }
    // The grid was created without a parent; adding it here hands it to the outer layout, and
    // places it between the label and the buttons.
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling gives no value at all, which callers tell apart from an empty list, where the
    // user accepted with nothing ticked.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Boxes were added in step with the keys, so index i means the same field in both lists. The
    // result holds untranslated keys in their original order.
    QStringList chosen;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (boxes[i]->isChecked())
            chosen << keys[i];
    return chosen;
}

} // namespace

void AppDelegate::registerMetadataExportCommands() {
    // The list is read when the command runs, not at registration, so files added later are
    // included.
    registerCommand(QStringLiteral("ExportAllArtWokrmetadataAction"),
                    [this](QAction *) { exportArtworkOf(localPhotoItemArray.items()); });
    registerCommand(QStringLiteral("ExportSelectedArtWokrmetadataAction"),
                    [this](QAction *) { exportArtworkOf(selectedItems()); });
    // Every field: of every item of the list, or of the selected rows.
    registerCommand(QStringLiteral("ExportSelectedItemAllmetadataAction"), [this](QAction *) {
        exportMetadataListOf(localPhotoItemArray.items(), std::nullopt);
    });
    registerCommand(QStringLiteral("ExportSelectedItemsMetadataAction"),
                    [this](QAction *) { exportMetadataListOf(selectedItems(), std::nullopt); });
    // The fields the user ticks in the chooser; none when the chooser was cancelled or nothing
    // was ticked (said on the status line).
    const auto chosenFields = [this]() -> std::optional<QStringList> {
        const QStringList keys = metadatalist::exportKeys();
        // A hook, when set, replaces the dialog and must keep its contract: no value for cancel,
        // otherwise the chosen keys.
        const std::optional<QStringList> fields =
            hooks.chooseListFields ? hooks.chooseListFields(ui_.mainWindow.get(), keys)
                                   : chooseFieldsInDialog(ui_.mainWindow.get(), keys);
        // Only an accepted but empty choice gets the message; a cancelled one passes through
        // silently. Both end up without a value, so the handlers need a single test.
        if (fields && fields->isEmpty()) {
            showStatus(tr("No field was chosen: nothing was exported"));
            return std::nullopt;
        }
        return fields;
    };
    registerCommand(QStringLiteral("ExportSelectedItemSelectedmetadataAction"),
                    [this, chosenFields](QAction *) {
                        // Tests that a choice exists, not that it has entries, since chosenFields
                        // has already turned an empty one away.
                        if (const auto fields = chosenFields())
                            exportMetadataListOf(selectedItems(), fields);
                    });
    // The same lists as spreadsheet tables.
    registerCommand(QStringLiteral("ExportSelectedItemsAllMetadataToTable"), [this](QAction *) {
        metadataLists_.exportTable(selectedItems(), std::nullopt);
    });
    registerCommand(QStringLiteral("ExportSelectedItemsChosenMetadataToTable"),
                    [this, chosenFields](QAction *) {
                        if (const auto fields = chosenFields())
                            metadataLists_.exportTable(selectedItems(), fields);
                    });
    registerCommand(QStringLiteral("ReloadMetaDataPlistAction"),
                    [this](QAction *) { ReloadMetaDataPlistAction(); });
}

QList<IKImageItemPtr> AppDelegate::selectedItems() const {
    // In list order, as every command over the selection walks it.
    QList<int> rows = selectedRows();
    // The table may report rows in another order, so they are sorted in this local copy.
    std::sort(rows.begin(), rows.end());
    QList<IKImageItemPtr> items;
    // Rows outside the list are dropped, so the result can be shorter than the selection. With six
    // items and rows 5, 1 and 9, it holds items 1 and 5.
    for (int row : rows)
        if (row >= 0 && row < localPhotoItemArray.size())
            items << localPhotoItemArray.at(row);
    return items;
}

void AppDelegate::exportArtworkOf(const QList<IKImageItemPtr> &items) {
    metadataLists_.exportArtwork(items);
}

void AppDelegate::exportMetadataListOf(const QList<IKImageItemPtr> &items,
                                       const std::optional<QStringList> &fields) {
    metadataLists_.exportList(items, fields);
}

void AppDelegate::ReloadMetaDataPlistAction() {
    metadataLists_.chooseListToReload();
}

void AppDelegate::openPanelDidEnd16(int returnCode, const QStringList &paths) {
    // The return code goes along with the paths unexamined, so it is the controller that decides
    // what a cancelled panel means.
    metadataLists_.reloadList(returnCode, paths);
}

// This and the three methods below check neither the item's kind nor the entry; the caller has to
// pick the one that suits the file. The writer context is passed on by reference to the reload
// function.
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
