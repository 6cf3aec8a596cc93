// The photo half of the main window: the source switch (computer or camera), the photo tool
// buttons, the two photo browsers and the photo edit view.
#include "app/AppDelegate.h"
#include "app/MainWindowBuilder.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/WindowViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

PRButton *tool(AppDelegate &d, PRButton *AppDelegate::*outlet, QWidget *parent, const char *name,
               const char *picture, const char *title, QHBoxLayout *row) {
    PRButton *button = makePictureButton(parent, name, picture, tr(title), true);
    button->setFixedSize(86, 62);
    d.*outlet = button;
    row->addWidget(button);
    return button;
}

QWidget *buildEditView(AppDelegate &d, QWidget *parent) {
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("editView"));
    auto *stack = new QStackedLayout(view);
    stack->setStackingMode(QStackedLayout::StackAll);
    d.editImageView = new PRImageView(view);
    d.editImageView->setObjectName(QStringLiteral("editImageView"));
    auto *front = new QWidget(view);
    auto *column = new QVBoxLayout(front);
    column->setContentsMargins(16, 12, 16, 12);
    auto *row = new QHBoxLayout;
    tool(d, &AppDelegate::editBackBtn, front, "editBackBtn", "backnom.png", "Back", row);
    row->addStretch(1);
    tool(d, &AppDelegate::starteditBtn, front, "starteditBtn", "editnom.png", "Edit", row);
    tool(d, &AppDelegate::localeditexifBtn, front, "localeditexifBtn", "editexifnom.png",
         "Edit EXIF", row);
    tool(d, &AppDelegate::changePhotoDateBtn, front, "changePhotoDateBtn", "savechanges.png",
         "Photo Date", row);
    tool(d, &AppDelegate::changeMutiPhotoDateBtn, front, "changeMutiPhotoDateBtn",
         "savechanges.png", "All Dates", row);
    tool(d, &AppDelegate::editTemplateBtn, front, "editTemplateBtn", "templatenom.png", "Template",
         row);
    tool(d, &AppDelegate::editApplyBtn, front, "editApplyBtn", "applynom.png", "Apply", row);
    column->addLayout(row);
    d.currentlocalMapView = new MapView(front);
    d.currentlocalMapView->setObjectName(QStringLiteral("currentlocalMapView"));
    column->addWidget(d.currentlocalMapView, 1);
    d.previewProgressor = new QProgressBar(front);
    d.previewProgressor->setObjectName(QStringLiteral("previewProgressor"));
    d.previewProgressor->setRange(0, 0);
    d.previewProgressor->setTextVisible(false);
    column->addWidget(d.previewProgressor);
    stack->addWidget(d.editImageView);
    stack->addWidget(front);
    stack->setCurrentWidget(front);
    return view;
}

} // namespace

void buildPhotoPage(AppDelegate &d, QWidget *page) {
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("photoBar"));
    bar->setStyleSheet(QStringLiteral(
        "QWidget#photoBar { background: #1b1c20; border-bottom: 1px solid #2a2c31; }"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);
    d.localphotoBtn = makePictureButton(bar, "localphotoBtn", "localphotodown.png", tr("Computer"));
    d.cameraphotoBtn = makePictureButton(bar, "cameraphotoBtn", "cameraphotonom.png", tr("Camera"));
    for (PRButton *b : {d.localphotoBtn, d.cameraphotoBtn}) {
        b->setText(QString());
        b->setFixedSize(36, 28);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    row->addSpacing(14);
    tool(d, &AppDelegate::opendeviceBtn, bar, "opendeviceBtn", "opendevice.png", "Open Device",
         row);
    tool(d, &AppDelegate::downloadPhotoBtn, bar, "downloadPhotoBtn", "downloadphoto.png",
         "Download", row);
    tool(d, &AppDelegate::importEditPhotoBtn, bar, "importEditPhotoBtn", "importphototoedit.png",
         "Import & Edit", row);
    tool(d, &AppDelegate::deletePhotoBtn, bar, "deletePhotoBtn", "delete.png", "Delete", row);
    tool(d, &AppDelegate::viewExifBtn, bar, "viewExifBtn", "editphotometa.png", "EXIF", row);
    tool(d, &AppDelegate::removeExifBtn, bar, "removeExifBtn", "deletemetadata.png", "Remove EXIF",
         row);
    row->addStretch(1);
    d.importPhotobtn =
        makePictureButton(bar, "importPhotobtn", "extractmetanom.png", tr("Add Photos"));
    d.editMetaDataLocalBtn =
        makePictureButton(bar, "editMetaDataLocalBtn", "extractmetanom.png", tr("Photo Metadata"));
    d.remoMetaDataLocalBtn =
        makePictureButton(bar, "remoMetaDataLocalBtn", "quickactnom.png", tr("Remove Metadata"));
    for (PRButton *b : {d.importPhotobtn, d.editMetaDataLocalBtn, d.remoMetaDataLocalBtn}) {
        b->setFixedSize(130, 30);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    column->addWidget(bar);

    d.localphotoView = new QWidget(page);
    d.localphotoView->setObjectName(QStringLiteral("localphotoView"));
    auto *layers = new QStackedLayout(d.localphotoView);
    layers->setStackingMode(QStackedLayout::StackAll);
    d.localPhotoViewImageView = new PRImageView(d.localphotoView);
    d.hasDeviceImageView = new PRImageView(d.localphotoView);
    d.localImageBrowserView = new NSDragImageBrowserView(d.localphotoView);
    d.localImageBrowserView->setObjectName(QStringLiteral("localImageBrowserView"));
    d.imageBrowserView = new NSDragImageBrowserView(d.localphotoView);
    d.imageBrowserView->setObjectName(QStringLiteral("imageBrowserView"));
    d.imageBrowserView->hide();
    d.localImageBrowserView->setPlaceholderText(tr("Drop photos here, or choose Add Photos"));
    d.imageBrowserView->setPlaceholderText(tr("Connect a camera and choose Open Device"));
    d.editView = buildEditView(d, d.localphotoView);
    layers->addWidget(d.localPhotoViewImageView);
    layers->addWidget(d.hasDeviceImageView);
    layers->addWidget(d.localImageBrowserView);
    layers->addWidget(d.imageBrowserView);
    layers->addWidget(d.editView);
    layers->setCurrentWidget(d.localImageBrowserView);
    d.hasDeviceImageView->hide();
    column->addWidget(d.localphotoView, 1);
}
