// The XMP sidecar import's actions by their names; the XMP import controller holds the run's
// worker and the folder of the last sidecar read.
#include "app/AppDelegate.h"

#include "tools/media/XmpImport.h"

#include <QAction>

void AppDelegate::registerXmpCommands() {
    registerCommand(QStringLiteral("WriteXMPMetadataToPhotosAction"),
                    [this](QAction *) { WriteXMPMetadataToPhotosAction(); });
    registerCommand(QStringLiteral("CanelXMPMetadataToPhotosAction"),
                    [this](QAction *) { CanelXMPMetadataToPhotosAction(); });
    registerCommand(QStringLiteral("BatchWriteXMPFileToVideoAction"),
                    [this](QAction *) { BatchWriteXMPFileToVideoAction(); });
}

void AppDelegate::WriteXMPMetadataToPhotosAction() {
    xmp_.showSheet();
}

void AppDelegate::CanelXMPMetadataToPhotosAction() {
    xmp_.cancelSheet();
}

void AppDelegate::BatchWriteXMPFileToVideoAction() {
    xmp_.chooseFolder();
}

void AppDelegate::openPanelDidEnd9(int returnCode, const QStringList &paths) {
    xmp_.folderChosen(returnCode, paths);
}

void AppDelegate::BatchScanXmpPhotosItemToMainThread(const tools::XmpImportReport &report) {
    xmp_.finished(report);
}
