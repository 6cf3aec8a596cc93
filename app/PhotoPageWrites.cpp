// The Photos page's writers of copies: the removal commands and the GPS window with its map,
// and the map window of the selected photo. Every copy lands in the storage location under the
// photo's own name; the photos themselves are never changed.
#include "app/PhotoPageController.h"

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "app/GpsWindow.h"
#include "app/MainWindowUi.h"
#include "app/MediaPaneController.h"
#include "library/Preferences.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoStrip.h"
#include "photo/PhotoWriter.h"
#include "platform/image/ImageSource.h"
#include "ui/MapView.h"
#include "ui/PRCustomeWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

namespace {
constexpr double kLatitudeSpan = 0.1255;
constexpr double kLongitudeSpan = 0.234;

// Writes a copy of each photo of `rows` to its target by `write`, counting every photo in
// `outcome`; movies are skipped, a failed copy is listed with its reason. With
// `keepEarlierResults` a target whose name is taken becomes a free name.
void writePhotoCopies(const QList<IKImageItemPtr> &items, const QList<int> &rows,
                      CommandOutcome &outcome, bool keepEarlierResults,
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
        const QString target = photo::photoOutput(
            targetOf(*item), keepEarlierResults,
            QSet<QString>(outcome.outputs.cbegin(), outcome.outputs.cend()), item->filePath());
        const photo::PhotoWriteResult result = write(item->filePath(), target);
        if (result.ok) {
            outcome.outputs << target;
            outcome.outputSources << item->filePath();
        } else {
            outcome.failures.append({item->filePath(), result.error});
        }
    }
}

// What a removal command takes out, as its status says it: "Removed GPS from".
QString removedWhat(const photo::StripCommand &command) {
    struct Name {
        const char *command;
        const char *what;
    };
    constexpr Name kNames[] = {{"exif", "EXIF"},
                               {"gps", "GPS"},
                               {"exif-gps", "EXIF and GPS"},
                               {"iptc", "IPTC"},
                               {"all", "all metadata"}};
    for (const Name &n : kNames)
        if (qstrcmp(n.command, command.name) == 0)
            return PhotoPageController::tr("Removed %1 from").arg(PhotoPageController::tr(n.what));
    return {};
}

} // namespace

void PhotoPageController::strip(const QString &action) {
    const photo::StripCommand *command = photo::stripCommandNamed(action);
    const QList<int> rows = selectedRows();
    if (!command)
        return;
    if (!window_.blocalMode()) {
        // Camera mode: the copies of the camera's photos are named with the command's prefix.
        Preferences::createStorageFolder(window_.storageLocation());
        window_.processCameraSelection(
            int(CommandOutcome::Kind::Remove),
            [this, command](const QString &copy, const QString &name, QString *output,
                            QString *error) {
                *output = window_.cameraOutputFor(
                    photo::stripTarget(window_.storageLocation(), name, *command, true));
                const photo::PhotoWriteResult r =
                    photo::writeStrippedPhoto(copy, *output, command->removal);
                *error = r.error;
                return r.ok;
            });
        return;
    }
    if (rows.isEmpty()) {
        alertNoSelection();
        return;
    }
    Preferences::createStorageFolder(window_.storageLocation());
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Remove;
    outcome.storageFolder = window_.storageLocation();
    outcome.work = removedWhat(*command);
    writePhotoCopies(
        items_, rows, outcome, window_.keepsEarlierResults(),
        [this, command](const IKImageItem &item) {
            // The local browser's photos keep their names in the storage location; the
            // prefixed names are for copies of camera downloads, which already lie there.
            return photo::stripTarget(window_.storageLocation(), item.fileName(), *command, false);
        },
        [command](const QString &source, const QString &target) {
            return photo::writeStrippedPhoto(source, target, command->removal);
        });
    window_.batchStatus()->showOutcome(outcome);
}

void PhotoPageController::openGpsWindow(bool editing) {
    if ((window_.blocalMode() ? selectedRows() : window_.selectedCameraRows()).isEmpty()) {
        alertNoSelection();
        return;
    }
    if (!gpsWindow_) {
        gpsWindow_ = new GpsWindow(ui_.mainWindow.get());
        gpsWindow_->previewMapView->setWorkspace(window_.workspacePointer());
        connect(gpsWindow_->previewButton, &QPushButton::clicked, this,
                [this] { window_.runCommand(QStringLiteral("PreviewCurrentGPSInMap")); });
        connect(gpsWindow_->saveButton, &QPushButton::clicked, this,
                [this] { window_.runCommand(QStringLiteral("ClickSaveChangeGPSAction")); });
        connect(gpsWindow_->cancelButton, &QPushButton::clicked, this,
                [this] { window_.runCommand(QStringLiteral("ClickCancleSaveGPSAction")); });
    }
    GpsWindow &window = *gpsWindow_;
    // In camera mode the fields come from the first selected photo's download; a photo not
    // downloaded yet is downloaded first, and the command opens the window once it is there.
    QString shown = chosenPath_;
    if (!window_.blocalMode()) {
        const QList<int> rows = window_.selectedCameraRows();
        shown = rows.first() < window_.cameraItems().size()
                    ? window_.cameraItems().at(rows.first())->filePath()
                    : QString();
        if (!QFileInfo::exists(shown))
            shown.clear();
        if (editing && shown.isEmpty()) {
            window_.runCommand(QStringLiteral("DownloadPhotoAction"));
            window_.showStatus(tr("Downloading the photo into the storage location first; "
                                  "choose Edit GPS again once it has arrived"));
            return;
        }
    }
    const auto source =
        shown.isEmpty() ? std::optional<image::ImageSource>() : image::ImageSource::fromFile(shown);
    if (!source && !editing) {
        // Nothing known of the photo: the GPS date and time start empty.
        window.dateStamplab->clear();
        window.timeStamplab->clear();
    }
    if (source) {
        const QVariantMap properties = source->properties();
        const bool hasGps = !properties.value(QStringLiteral("{GPS}")).toMap().isEmpty();
        const photo::GpsTexts own = photo::gpsTextsOf(properties);
        if (editing) {
            if (!hasGps) {
                window_.hooks.runAlert(tr("No GPS Data"), tr(" Ok "), QString(),
                                       tr("The selected photo does not contain GPS information."));
                return;
            }
            // The photo's own values, every field: an empty one is a value the photo lacks.
            window.setTexts(own);
            if (!own.latitude.isEmpty() && !own.longitude.isEmpty())
                window.showPosition(own.latitude.toDouble(), own.longitude.toDouble());
        } else {
            // New data: the GPS date and time are the photo's where it has them, else empty
            // (their forms show as placeholders); the position keeps the last one typed.
            window.dateStamplab->setText(own.dateStamp);
            window.timeStamplab->setText(own.timeStamp);
            if (!own.latitude.isEmpty() && !own.longitude.isEmpty())
                window.showPosition(own.latitude.toDouble(), own.longitude.toDouble());
            else
                window.previewMapView->showWorld();
        }
    }
    if (window_.hooks.runModal)
        window_.hooks.runModal(&window);
    else
        window.exec();
}

void PhotoPageController::previewGps() {
    if (!gpsWindow_)
        return;
    QString error;
    const photo::GpsTexts typed = gpsWindow_->texts();
    const auto values = photo::parseGpsTexts({typed.latitude, typed.longitude, {}, {}, {}}, &error);
    if (!values || !values->latitude || !values->longitude) {
        window_.hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(),
                               values ? tr("Type a latitude and a longitude to show.") : error);
        return;
    }
    gpsWindow_->showPosition(*values->latitude, *values->longitude);
}

void PhotoPageController::cancelGps() {
    if (gpsWindow_)
        gpsWindow_->reject();
}

void PhotoPageController::saveGps() {
    if (!gpsWindow_)
        return;
    const photo::GpsTexts typed = gpsWindow_->texts();
    // A position is needed; the altitude and the GPS date and time are written only when given.
    for (const auto &[text, name] :
         {std::pair{&typed.latitude, tr("Latitude")}, std::pair{&typed.longitude, tr("Longitude")}})
        if (text->trimmed().isEmpty()) {
            window_.hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(),
                                   tr("%1 cannot be empty.").arg(name));
            return;
        }
    QString error;
    const auto values = photo::parseGpsTexts(typed, &error);
    if (!values) {
        window_.hooks.runAlert(tr("Vaule Error"), tr(" Ok "), QString(), error);
        return;
    }
    gpsWindow_->accept();
    Preferences::createStorageFolder(window_.storageLocation());
    if (!window_.blocalMode()) {
        window_.processCameraSelection(
            int(CommandOutcome::Kind::Save),
            [this, values = *values](const QString &copy, const QString &name, QString *output,
                                     QString *error) {
                *output = window_.cameraOutputFor(QDir(window_.storageLocation()).filePath(name));
                const photo::PhotoWriteResult r =
                    photo::writeGpsPhoto(photo::cameraEditSource(copy, *output), *output, values);
                *error = r.error;
                return r.ok;
            });
        return;
    }
    CommandOutcome outcome;
    outcome.kind = CommandOutcome::Kind::Save;
    outcome.storageFolder = window_.storageLocation();
    writePhotoCopies(
        items_, selectedRows(), outcome, window_.keepsEarlierResults(),
        [this](const IKImageItem &item) {
            return QDir(window_.storageLocation()).filePath(item.fileName());
        },
        [&values](const QString &source, const QString &target) {
            return photo::writeGpsPhoto(source, target, *values);
        });
    window_.batchStatus()->showOutcome(outcome);
}

void PhotoPageController::showMapWindow() {
    if (!showsMap_) {
        window_.hooks.runAlert(tr("No GPS Data"), tr(" Ok "), QString(),
                               tr("This photo does not contain GPS information."));
        return;
    }
    if (!mapWindow_) {
        mapWindow_ = new QDialog(ui_.mainWindow.get());
        mapWindow_->setObjectName(QStringLiteral("mapWindow_"));
        mapWindow_->setWindowTitle(tr("Map"));
        auto *layout = new QVBoxLayout(mapWindow_);
        mapWindowView_ = new MapView(mapWindow_);
        mapWindowView_->setObjectName(QStringLiteral("mapWindowView_"));
        mapWindowView_->setWorkspace(window_.workspacePointer());
        mapWindowView_->setMinimumSize(480, 320);
        layout->addWidget(mapWindowView_);
    }
    if (!mapWindow_->isVisible())
        mapWindow_->show();
    mapWindowView_->setRegion(window_.mediaPane().editState().currentCoords.x(),
                              window_.mediaPane().editState().currentCoords.y(), kLatitudeSpan,
                              kLongitudeSpan, true);
    mapWindowView_->setZoomEnabled(true);
    mapWindowView_->removeAllPins();
    mapWindowView_->addPin(window_.mediaPane().editState().currentCoords.x(),
                           window_.mediaPane().editState().currentCoords.y());
}
