#pragma once

#include "core/IKImageItem.h"
#include "photo/PhotoFields.h"
#include "photo/PhotoPlist.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class AppDelegate;
class GpsWindow;
class MapView;
class PhotoBrowserModel;
class QDialog;
class QPropertyAnimation;
struct MainWindowUi;
namespace photo {
class ThumbnailCache;
}

// The computer side of the Photos page: the photo list the local browser shows (photos and
// movies taken from the computer) with its thumbnails, the browser's selection filling the
// property outline, the detail fields and the map, the slide-in edit view, the copies without
// metadata, the GPS window, the map window, and the property-list exports and imports. Every
// copy and list lands in the storage location; the photos themselves are never changed.
class PhotoPageController : public QObject {
    Q_OBJECT
public:
    explicit PhotoPageController(AppDelegate &window, QObject *parent = nullptr);
    ~PhotoPageController() override;

    // The thumbnail cache, the browser's model over the photo list and the browser's signals.
    void bind();
    // Forgets the chosen photo, its properties and the remembered field values (init).
    void reset();

    const QList<IKImageItemPtr> &items() const { return items_; }
    PhotoBrowserModel *model() const { return model_; }
    photo::ThumbnailCache *thumbnails() const { return thumbnails_; }
    // The selected photo's path and name, its detail fields as shown, and the remembered values
    // of the photo editors (as the selection last filled them).
    const QString &chosenPath() const { return chosenPath_; }
    const QString &chosenName() const { return chosenName_; }
    const photo::PhotoFields &fields() const { return fields_; }
    const photo::PhotoFields &rememberedFields() const { return remembered_; }
    bool showsMapPreview() const { return showsMap_; }
    // Whether the edit view is open (the fields take typing), and whether `text` in the field
    // `outlet` is an edit: a text other than the one shown, or any text typed where the selected
    // photos hold different values.
    bool isEditing() const { return editing_; }
    bool isFieldEdited(const QString &outlet, const QString &text) const;
    // The fields where the selected photos differ ("multiple values").
    const QSet<QString> &mixedFields() const { return mixed_; }
    QDialog *mapWindow() const { return mapWindow_; }
    MapView *mapWindowView() const { return mapWindowView_; }
    QList<int> selectedRows() const;

    // Photos into the list: the open panel, a drop on the browser, a folder's pictures, and
    // paths given (a record per path: kind "Movie" for videos, "Image" otherwise).
    void openFromComputer();
    void importDrop();
    void importFolder();
    void addPhotos(const QStringList &paths);
    void clear();
    void clearSelected();
    // The browser's selection and double-click, and a downloaded camera photo's properties.
    void selectionChanged();
    void showAt(int index);
    void showDownloaded(const QString &path);
    void startEditView();
    void hideEditView();
    // A position set on the page's map (a click or a drag of the pin): the edit view opens with
    // the latitude and longitude filled; Apply writes them.
    void pickPosition(double latitude, double longitude);
    // Photos dropped on the page's map: they are selected and get that position.
    void dropOnMap(double latitude, double longitude, const QStringList &paths);

    // Stamps the selected photos with the date each was taken, in the preferences' font, colour,
    // corner and date format, into the storage location (PhotoPageDateStamp.cpp).
    void stampDates();
    // Copies of the selected photos without the metadata a strip command names.
    void strip(const QString &action);
    // The GPS window: opened to edit the photo's position or to add one, its map preview,
    // Cancel and Save (copies with the typed position).
    void openGpsWindow(bool editing);
    void previewGps();
    void cancelGps();
    void saveGps();
    // The map window of the selected photo's position.
    void showMapWindow();

    // The property-list commands: the selected photos' metadata by group, the photo on display,
    // the detail fields as a template, and the imports that write copies with a list's entries.
    void exportList(photo::ListGroup group);
    // The same as a spreadsheet table ("ExportTiffInfo.csv" ...), one row per photo.
    void exportTable(photo::ListGroup group);
    void exportShownPhoto();
    void exportTemplate();
    void importList(std::optional<photo::ListGroup> group);

private:
    void showPhoto(const IKImageItemPtr &item, bool fillFields);
    // The fields of several selected photos: shared values shown, the others "multiple values".
    void showSelection(const QList<IKImageItemPtr> &photos);
    void setFieldsEditable(bool editable);
    void showMap(const std::optional<QPointF> &position);
    QStringList selectedPaths() const;
    void showListExport(const photo::ListExport &result);
    void alertNoSelection();

    AppDelegate &window_;
    const MainWindowUi &ui_;
    QList<IKImageItemPtr> items_;
    PhotoBrowserModel *model_ = nullptr;
    photo::ThumbnailCache *thumbnails_ = nullptr;
    QString chosenPath_;
    QString chosenName_;
    QVariantMap chosenProperties_;
    photo::PhotoFields fields_;
    photo::PhotoFields remembered_;
    bool showsMap_ = false;
    bool editing_ = false;
    QSet<QString> mixed_;
    QPropertyAnimation *editViewSlide_ = nullptr;
    GpsWindow *gpsWindow_ = nullptr;
    QDialog *mapWindow_ = nullptr;
    MapView *mapWindowView_ = nullptr;
};
