// The Photos page's writers of copies by their names: the removal commands, the GPS window and
// the map window of the selected photo; the photo page controller does the work.
#include "app/AppDelegate.h"

#include "photo/PhotoStrip.h"

#include <QAction>

// The removal commands come from the table in photo::stripCommands(), so a new entry there is
// registered without a change here. Each lambda keeps the action's name, and stripSelectedPhotos
// looks the entry up again when the command runs.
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
    photoPage_.strip(action);
}

void AppDelegate::EditeGPSExifDataPhoto() {
    photoPage_.openGpsWindow(true);
}

void AppDelegate::AddGPSExifDataPhoto() {
    photoPage_.openGpsWindow(false);
}

void AppDelegate::PreviewCurrentGPSInMap() {
    photoPage_.previewGps();
}

void AppDelegate::ClickCancleSaveGPSAction() {
    photoPage_.cancelGps();
}

void AppDelegate::ClickSaveChangeGPSAction() {
    photoPage_.saveGps();
}

void AppDelegate::ShowMapAction() {
    photoPage_.showMapWindow();
}
