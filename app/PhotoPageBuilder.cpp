// The photo half of the main window: the source switch (computer or camera), the photo tool
// buttons, the two photo browsers and the photo edit view.
#include "app/AppDelegate.h"
#include "app/MainWindowBuilder.h"
#include "photo/PhotoFields.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/WindowViews.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Makes one tool button of the shared 86 by 62 size, stores it in the AppDelegate member that
// outlet points to, and appends it to the row. The order of the calls is therefore the order of
// the buttons from left to right.
PRButton *tool(AppDelegate &d, PRButton *AppDelegate::*outlet, QWidget *parent, const char *name,
               const char *picture, const char *title, QHBoxLayout *row) {
    PRButton *button = makePictureButton(parent, name, picture, tr(title), true);
    button->setFixedSize(86, 62);
    d.*outlet = button;
    row->addWidget(button);
    return button;
}

// Stacks two layers that are visible together: a picture view behind, and in front of it the tool
// row, the photo and the progress bar. The view starts hidden and is handed back without a place
// in any layout.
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
    // Not stored in d here, unlike the buttons and the progress bar, so other code has to find
    // this label by its object name.
    auto *picture = new QLabel(front);
    picture->setObjectName(QStringLiteral("editPhotoView"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(200, 160);
    column->addWidget(picture, 1);
    d.previewProgressor = new QProgressBar(front);
    d.previewProgressor->setObjectName(QStringLiteral("previewProgressor"));
    // Equal limits make Qt draw a moving busy bar, as there is no known amount of work to measure
    // against.
    d.previewProgressor->setRange(0, 0);
    d.previewProgressor->setTextVisible(false);
    column->addWidget(d.previewProgressor);
    stack->addWidget(d.editImageView);
    stack->addWidget(front);
    // Needed for the order of the layers: the stacked layout makes the first widget added the
    // current one and lowers later ones beneath it. Without this call the buttons would lie under
    // the picture view.
    stack->setCurrentWidget(front);
    view->hide();
    return view;
}

// The selected photo's property outline: Key and Value columns, groups opening and closing.
QTreeView *buildOutline(AppDelegate &d, QWidget *parent) {
    auto *outline = new QTreeView(parent);
    outline->setObjectName(QStringLiteral("localOutlineView"));
    // setModel does not take ownership, so the model is made a child of the outline and is deleted
    // with it. It starts with no rows and the two columns.
    d.localTreeController = new QStandardItemModel(0, 2, outline);
    d.localTreeController->setObjectName(QStringLiteral("localTreeController"));
    outline->setModel(d.localTreeController);
    // Lets the view measure one row and use that height for the rest, which keeps long property
    // lists quick to lay out. It holds only as long as no row needs a different height.
    outline->setUniformRowHeights(true);
    outline->setVerticalScrollBar(new QMScroller(Qt::Vertical, outline));
    outline->setAlternatingRowColors(true);
    outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline->header()->setStretchLastSection(true);
    // Has to follow setModel, because the header has no sections to resize until the model brings
    // its columns. The last column takes whatever width is left.
    outline->header()->resizeSection(0, 210);
    // Every cell of the outline is drawn in white on the dark page.
    outline->setStyleSheet(QStringLiteral(
        "QTreeView { background: #16171a; alternate-background-color: #1a1b1f; color: #ffffff;"
        " border: none; outline: 0; }"
        "QTreeView::item:selected { background: #2d5fae; }"
        "QHeaderView::section { background: #1f2024; color: #9da1aa; border: none;"
        " border-right: 1px solid #2a2c31; padding: 4px 6px; }"));
    d.localOutlineView = outline;
    return outline;
}

// The detail column: the photo, its detail fields and, for a located photo, the map.
QWidget *buildDetails(AppDelegate &d, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("photoDetailScroll"));
    scroll->setWidgetResizable(true);
    // The column has a fixed width and its body is resized to fit, so only vertical scrolling is
    // offered; content wider than the column would be cut off.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    d.localPhotoImageView = new QLabel(body);
    d.localPhotoImageView->setObjectName(QStringLiteral("localPhotoImageView"));
    d.localPhotoImageView->setAlignment(Qt::AlignCenter);
    d.localPhotoImageView->setFixedHeight(140);
    d.localPhotoImageView->setStyleSheet(QStringLiteral(
        "QLabel#localPhotoImageView { background: #0d0e10; border: 1px solid #2a2c31;"
        " border-radius: 6px; }"));
    column->addWidget(d.localPhotoImageView);
    d.currentlocalMapView = new MapView(body);
    d.currentlocalMapView->setObjectName(QStringLiteral("currentlocalMapView"));
    d.currentlocalMapView->setFixedHeight(170);
    column->addWidget(d.currentlocalMapView);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(4);
    // The row table decides which fields exist and in what order they appear. Its outlet names
    // become the keys of photoFieldOutlets, which PhotoDateWindows::ClickApplyChangeAction looks
    // up; a name changed on one side only would make that field drop out of the edit silently.
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
        auto *field = new QLineEdit(body);
        field->setObjectName(QString::fromLatin1(row.outlet));
        // Shown, not yet edited here: the photo editors write the photo's properties.
        field->setReadOnly(true);
        d.photoFieldOutlets.insert(QString::fromLatin1(row.outlet), field);
        auto *caption = new QLabel(tr(row.label), body);
        caption->setObjectName(QStringLiteral("prefCaption"));
        form->addRow(caption, field);
    }
    column->addLayout(form);
    // The model text again and the camera date again, as the photo editors read them.
    for (const char *outlet : {"photoDPIlab", "photoModDatelab"}) {
        // These two are children of the body but get no place in the form. They are hidden because
        // they would otherwise appear in the body's top left corner when the page is shown.
        auto *hidden = new QLineEdit(body);
        hidden->setObjectName(QString::fromLatin1(outlet));
        hidden->hide();
        d.photoFieldOutlets.insert(QString::fromLatin1(outlet), hidden);
    }

    column->addStretch(1);
    scroll->setFixedWidth(370);
    return scroll;
}

} // namespace

// Builds the whole page from top to bottom and stores the widgets other code needs in d, so those
// members are usable only after this has run. The page must not have a layout yet, as Qt refuses a
// second one. No signal is connected here.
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
        // These two switches show their picture alone, so the caption is cleared once the button
        // is made; the small fixed size has no room for it.
        b->setText(QString());
        b->setFixedSize(36, 28);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Which camera the camera view shows, or that none is connected.
    d.deviceNamelab = new QLabel(tr("No camera connected"), bar);
    d.deviceNamelab->setObjectName(QStringLiteral("deviceNamelab"));
    d.deviceNamelab->setStyleSheet(QStringLiteral("QLabel#deviceNamelab { color: #9da1aa; }"));
    // Caps a long camera name, so that it cannot push the tool buttons along the bar.
    d.deviceNamelab->setMaximumWidth(240);
    row->addSpacing(8);
    row->addWidget(d.deviceNamelab, 0, Qt::AlignVCenter);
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
    // Takes up the spare width, keeping the tools at the left and the three wide buttons at the
    // right edge.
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

    // The browser, the outline and the detail column side by side; the edit view slides in
    // over them.
    auto *body = new QWidget(page);
    body->setObjectName(QStringLiteral("photoBody"));
    auto *sides = new QHBoxLayout(body);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(1);

    d.localphotoView = new QWidget(body);
    d.localphotoView->setObjectName(QStringLiteral("localphotoView"));
    auto *layers = new QStackedLayout(d.localphotoView);
    // All layers keep the full area and may be visible at once, so what the user sees depends on
    // which widgets are hidden and which one is on top.
    layers->setStackingMode(QStackedLayout::StackAll);
    d.localPhotoViewImageView = new PRImageView(d.localphotoView);
    d.hasDeviceImageView = new PRImageView(d.localphotoView);
    d.localImageBrowserView = new NSDragImageBrowserView(d.localphotoView);
    d.localImageBrowserView->setObjectName(QStringLiteral("localImageBrowserView"));
    d.imageBrowserView = new NSDragImageBrowserView(d.localphotoView);
    d.imageBrowserView->setObjectName(QStringLiteral("imageBrowserView"));
    // The camera browser starts hidden, because in this stacking mode the layout does not hide the
    // layers that are not current.
    d.imageBrowserView->hide();
    d.localImageBrowserView->setPlaceholderText(tr("Drop photos here, or choose Add Photos"));
    d.imageBrowserView->setPlaceholderText(tr("Connect a camera and choose Open Device"));
    d.localImageBrowserView->setViewMode(QListView::IconMode);
    d.localImageBrowserView->setResizeMode(QListView::Adjust);
    d.localImageBrowserView->setMovement(QListView::Static);
    // The fixed grid gives all photos a cell of the same size, whatever the shape of their
    // thumbnail or the length of their name.
    d.localImageBrowserView->setGridSize(QSize(116, 128));
    d.localImageBrowserView->setSpacing(6);
    d.localImageBrowserView->setStyleSheet(
        QStringLiteral("QListView#localImageBrowserView::item { color: #e4e6eb; border-radius: "
                       "6px; padding: 3px; }"
                       "QListView#localImageBrowserView::item:selected { background: #2d5fae; }"));
    // One item is measured for all of them, which matters with many photos. It goes together with
    // names kept on a single line and cut in the middle, so the start of the name and its
    // extension stay readable.
    d.localImageBrowserView->setUniformItemSizes(true);
    d.localImageBrowserView->setWordWrap(false);
    d.localImageBrowserView->setTextElideMode(Qt::ElideMiddle);
    d.localImageBrowserView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A static icon view turns drops off on its viewport; the browser takes dropped photos.
    d.localImageBrowserView->viewport()->setAcceptDrops(true);
    layers->addWidget(d.localPhotoViewImageView);
    layers->addWidget(d.hasDeviceImageView);
    layers->addWidget(d.localImageBrowserView);
    layers->addWidget(d.imageBrowserView);
    // Raises the local browser above the picture views; the first widget added would otherwise
    // stay on top and cover it.
    layers->setCurrentWidget(d.localImageBrowserView);
    d.hasDeviceImageView->hide();
    sides->addWidget(d.localphotoView, 1);
    // The browser and the outline share equally what the fixed detail column leaves over.
    sides->addWidget(buildOutline(d, body), 1);
    sides->addWidget(buildDetails(d, body));
    // Made a child of the body but not added to its layout, so that it can lie over all three
    // columns. Whoever shows it has to set its geometry too, and follow the body when that is
    // resized.
    d.editView = buildEditView(d, body);
    column->addWidget(body, 1);
}
