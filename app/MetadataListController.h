#pragma once

#include "core/IKImageItem.h"
#include "metadata/lists/MetadataList.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class AppDelegate;
struct MainWindowUi;

// The media list's metadata list and artwork commands: the exports of items' artwork as JPEG
// pictures, the exports of items' metadata (all fields, or the chosen ones) as
// "metadata.plist", and the reload of such a list into copies of the selected files. Everything
// goes into the storage location; the sources stay as they are.
class MetadataListController : public QObject {
    Q_OBJECT
public:
    explicit MetadataListController(AppDelegate &window, QObject *parent = nullptr);

    void exportArtwork(const QList<IKImageItemPtr> &items);
    // No `fields`: every field.
    void exportList(const QList<IKImageItemPtr> &items, const std::optional<QStringList> &fields);
    // The same as the spreadsheet table "metadata.csv".
    void exportTable(const QList<IKImageItemPtr> &items, const std::optional<QStringList> &fields);
    // The reload: asks for a list when files are selected ...
    void chooseListToReload();
    // ... and writes each selected file that has an entry through the reload writer of its kind
    // (return code 1 with the chosen path). A ".csv" or ".tsv" table is matched by its rows'
    // SourceFile, and a file whose row changes nothing is not written.
    void reloadList(int returnCode, const QStringList &paths);

private:
    void showExport(const metadatalist::ListExport &result, const QList<IKImageItemPtr> &items);

    AppDelegate &window_;
    const MainWindowUi &ui_;
};
