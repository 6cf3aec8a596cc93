// The Photos page's writers of copies: the removal commands and the GPS window with its map,
// and the map window of the selected photo. Every copy lands in the storage location under the
// photo's own name; the photos themselves are never changed.
#include "app/AppDelegate.h"

#include "app/BatchStatus.h"
#include "app/GpsWindow.h"
#include "library/Preferences.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoStrip.h"
#include "platform/image/ImageSource.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

// Writes a copy of each photo of `rows` to its target by `write`, counting every photo in
// `outcome`; movies are skipped, a failed copy is listed with its reason.
void writePhotoCopies(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                      CommandOutcome &outcome,
                      const std::function<QString(const IKImageItem &item)> &targetOf,
                      const std::function<photo::PhotoWriteResult(const QString &source,
                                                                  const QString &target)> &write) {
    for (int row : rows) {
        if (row >= items.size())
            continue;
        const IKImageItemPtr item = items.at(row);
        ++outcome.total;
        if (item->fileType() == u"Movie") {
            // The commands' own translation, as when this loop lay in each of them.
            outcome.skipped.append({item->filePath(), AppDelegate::tr("not a photo")});
            continue;
        }
        const QString target = targetOf(*item);
        const photo::PhotoWriteResult result = write(item->filePath(), target);
        if (result.ok) {
            outcome.outputs << target;
            outcome.outputSources << item->filePath();
        } else {
            outcome.failures.append({item->filePath(), result.error});
        }
    }
}

} // namespace

void AppDelegate::registerPhotoWriteCommands() {
    for (const photo::StripCommand &command : photo::stripCommands()) {
        const QString action = QString::fromLatin1(command.action);
        registerCommand(action, [this, action](QAction *) { stripSelectedPhotos(action); });
    }
    registerCommand(QStringLiteral("EditeGPSExifDataPhoto"),
                    [this](QAction *) { EditeGPSExifDataPhoto(); });
    registerCommand(QStringLiteral("AddGPSExifDataPhoto"),
                    [this](QAction *) { AddGPSExifDataPhoto(); });
    registerCommand(QStringLiteral("PreviewCurrentGPSInMap"),
                    [this](QAction *) { PreviewCurrentGPSInMap(); });
    registerCommand(QStringLiteral("ClickCancleSaveGPSAction"),
                    [this](QAction *) { ClickCancleSaveGPSAction(); });
    registerCommand(QStringLiteral("ClickSaveChangeGPSAction"),
                    [this](QAction *) { ClickSaveChangeGPSAction(); });
    registerCommand(QStringLiteral("ShowMapAction"), [this](QAction *) { ShowMapAction(); });
}

void AppDelegate::stripSelectedPhotos(const QString &action) {
    const photo::StripCommand *command = photo::stripCommandNamed(action);
    const QList<int> rows = selectedPhotoRows();
    if (!command)
        return;
    if (!blocalMode()) {
        // Camera mode: the copies of the camera's photos are named with the command's prefix.
        Preferences::createStorageFolder(storagelocation);
        processCameraSelection(int(CommandOutcome::Kind::Remove),
                               [this, command](const QString &copy, const QString &name,
                                               QString *output, QString *error) {
                                   *output = cameraOutputFor(
                                       photo::stripTarget(storagelocation, name, *command, true));
                                   const photo::PhotoWriteResult r =
                                       photo::writeStrippedPhoto(copy, *output, command->removal);
                                   *error = r.error;
                                   return r.ok;
                               });
        return;
    }
    if (rows.isEmpty()) {
        hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                       tr("Please select at least one item to process."));
        return;
    }
    Preferences::createStorageFolder(storagelocation);
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Remove;
    outcome.storageFolder = storagelocation;
    writePhotoCopies(
        localPhotoItems, rows, outcome,
        [this, command](const IKImageItem &item) {
            // The local browser's photos keep their names in the storage location; the
            // prefixed names are for copies of camera downloads, which already lie there.
            return photo::stripTarget(storagelocation, item.fileName(), *command, false);
        },
        [command](const QString &source, const QString &target) {
            return photo::writeStrippedPhoto(source, target, command->removal);
        });
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::EditeGPSExifDataPhoto() {
    openGpsWindow(true);
}

void AppDelegate::AddGPSExifDataPhoto() {
    openGpsWindow(false);
}

void AppDelegate::openGpsWindow(bool editing) {
    if ((blocalMode() ? selectedPhotoRows() : selectedCameraRows()).isEmpty()) {
        hooks.runAlert(tr("No Item has been selected"), tr(" Ok "), QString(),
                       tr("Please select at least one item to process."));
        return;
    }
    if (!changeGPSWindow) {
        changeGPSWindow = new GpsWindow(ui_.mainWindow.get());
        changeGPSWindow->previewMapView->setWorkspace(workspace_);
        connect(changeGPSWindow->previewButton, &QPushButton::clicked, this,
                [this] { runCommand(QStringLiteral("PreviewCurrentGPSInMap")); });
        connect(changeGPSWindow->saveButton, &QPushButton::clicked, this,
                [this] { runCommand(QStringLiteral("ClickSaveChangeGPSAction")); });
        connect(changeGPSWindow->cancelButton, &QPushButton::clicked, this,
                [this] { runCommand(QStringLiteral("ClickCancleSaveGPSAction")); });
    }
    GpsWindow &window = *changeGPSWindow;
    // In camera mode the fields start from the first selected photo's download, if it has one.
    QString shown = currentChooseFilePath;
    if (!blocalMode()) {
        const QList<int> rows = selectedCameraRows();
        shown = rows.first() < cameraItems().size() ? cameraItems().at(rows.first())->filePath()
                                                    : QString();
    }
    const auto source =
        shown.isEmpty() ? std::optional<image::ImageSource>() : image::ImageSource::fromFile(shown);
    if (source) {
        const QVariantMap properties = source->properties();
        const bool hasGps = !properties.value(QStringLiteral("{GPS}")).toMap().isEmpty();
        const photo::GpsTexts own = photo::gpsTextsOf(properties);
        // Each field takes the photo's value where it has one and keeps its text otherwise.
        const auto fill = [](QLineEdit *field, const QString &text) {
            if (!text.isEmpty())
                field->setText(text);
        };
        if (editing) {
            if (!hasGps) {
                hooks.runAlert(tr("No GPS Data"), tr(" Ok "), QString(),
                               tr("The selected photo does not contain GPS information."));
                return;
            }
            fill(window.dateStamplab, own.dateStamp);
            fill(window.timeStamplab, own.timeStamp);
            fill(window.altitudelab, own.altitude);
            fill(window.latitudelab, own.latitude);
            fill(window.longtitudelab, own.longitude);
            if (!own.latitude.isEmpty() && !own.longitude.isEmpty())
                window.showPosition(own.latitude.toDouble(), own.longitude.toDouble());
        } else if (!hasGps) {
            // Placeholders the save refuses until real values replace them.
            window.dateStamplab->setText(QStringLiteral("YYYY:MM:DD"));
            window.timeStamplab->setText(QStringLiteral("HH:MM:SS"));
        } else {
            fill(window.dateStamplab, own.dateStamp);
            fill(window.timeStamplab, own.timeStamp);
        }
    }
    if (hooks.runModal)
        hooks.runModal(&window);
    else
        window.exec();
}

void AppDelegate::PreviewCurrentGPSInMap() {
    if (!changeGPSWindow)
        return;
    QString error;
    const photo::GpsTexts typed = changeGPSWindow->texts();
    const auto values = photo::parseGpsTexts({typed.latitude, typed.longitude, {}, {}, {}}, &error);
    if (!values || !values->latitude || !values->longitude) {
        hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(),
                       values ? tr("Type a latitude and a longitude to show.") : error);
        return;
    }
    changeGPSWindow->showPosition(*values->latitude, *values->longitude);
}

void AppDelegate::ClickCancleSaveGPSAction() {
    if (changeGPSWindow)
        changeGPSWindow->reject();
}

void AppDelegate::ClickSaveChangeGPSAction() {
    if (!changeGPSWindow)
        return;
    const photo::GpsTexts typed = changeGPSWindow->texts();
    // Every field is needed; the window stays open with its texts.
    for (const QString *text :
         {&typed.latitude, &typed.longitude, &typed.altitude, &typed.timeStamp, &typed.dateStamp})
        if (text->trimmed().isEmpty()) {
            hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(),
                           tr("Each value cannot be empty."));
            return;
        }
    QString error;
    const auto values = photo::parseGpsTexts(typed, &error);
    if (!values) {
        hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(), error);
        return;
    }
    changeGPSWindow->accept();
    Preferences::createStorageFolder(storagelocation);
    if (!blocalMode()) {
        processCameraSelection(int(CommandOutcome::Kind::Save),
                               [this, values = *values](const QString &copy, const QString &name,
                                                        QString *output, QString *error) {
                                   *output = cameraOutputFor(QDir(storagelocation).filePath(name));
                                   const photo::PhotoWriteResult r =
                                       photo::writeGpsPhoto(copy, *output, values);
                                   *error = r.error;
                                   return r.ok;
                               });
        return;
    }
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = storagelocation;
    writePhotoCopies(
        localPhotoItems, selectedPhotoRows(), outcome,
        [this](const IKImageItem &item) { return QDir(storagelocation).filePath(item.fileName()); },
        [&values](const QString &source, const QString &target) {
            return photo::writeGpsPhoto(source, target, *values);
        });
    batchStatus()->showOutcome(outcome);
}

void AppDelegate::ShowMapAction() {
    if (!bMapPreview) {
        hooks.runAlert(tr("No GPS Data"), tr(" Ok "), QString(),
                       tr("This photo does not contain GPS information."));
        return;
    }
    if (!mapWindow) {
        mapWindow = new QDialog(ui_.mainWindow.get());
        mapWindow->setObjectName(QStringLiteral("mapWindow"));
        mapWindow->setWindowTitle(tr("Map"));
        auto *layout = new QVBoxLayout(mapWindow);
        currentMapView = new MapView(mapWindow);
        currentMapView->setObjectName(QStringLiteral("currentMapView"));
        currentMapView->setWorkspace(workspace_);
        currentMapView->setMinimumSize(480, 320);
        layout->addWidget(currentMapView);
    }
    if (!mapWindow->isVisible())
        mapWindow->show();
    currentMapView->setRegion(currentCoords.x(), currentCoords.y(), kLatitudeSpan, kLongitudeSpan,
                              true);
    currentMapView->setZoomEnabled(true);
    currentMapView->removeAllPins();
    currentMapView->addPin(currentCoords.x(), currentCoords.y());
}
