// The photo half of the main window: the source switch (computer or camera), the photo tool
// buttons, the two photo browsers and the photo edit view.
#include "app/MainWindowBuilder.h"
#include "app/MainWindowUi.h"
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

// Builds the widgets of the photo page and records them in MainWindowUi, from where other code can
// reach them; no signal is connected here. buildPhotoPage is the entry point: it makes the tool
// group, then the body with the two stacked browsers, and calls the helpers for the outline, the
// detail column and the edit view. Both tool rows go through one helper that creates a button,
// stores it in the given ui member and adds it to the row. Detail fields come from the
// photoFieldRows table, whose outlet names serve as object names and as lookup keys. Widgets
// belong to their Qt parents, so the ui pointers last only as long as those parents.
PRButton *tool(MainWindowUi &ui, PRButton *MainWindowUi::*outlet, QWidget *parent, const char *name,
               const char *picture, const char *title, QHBoxLayout *row) {
    // Callers pass the untranslated caption, which is looked up here; buttons made directly with
    // makePictureButton have theirs translated at the call.
    PRButton *button = makePictureButton(parent, name, picture, tr(title), true);
    // As wide as the caption where there is room; narrower on small screens.
    button->setMinimumSize(60, 60);
    // Minimum and maximum height agree, so the height stays 60 while the width may vary: a button
    // that asks for 95 pixels gets at most 80.
    button->setMaximumSize(80, 60);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // outlet is a pointer to member, so the caller names the ui slot that receives the button.
    ui.*outlet = button;
    row->addWidget(button);
    return button;
}

// Stacks a full-size image view behind a transparent-by-layout column of controls and returns the
// view hidden. The caller keeps the pointer; later code has to show the view when editing starts.
QWidget *buildEditView(MainWindowUi &ui, QWidget *parent) {
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("editView"));
    auto *stack = new QStackedLayout(view);
    // StackAll keeps both layers visible at once; the default mode would hide the image view
    // whenever the controls are current.
    stack->setStackingMode(QStackedLayout::StackAll);
    ui.editImageView = new PRImageView(view);
    ui.editImageView->setObjectName(QStringLiteral("editImageView"));
    auto *front = new QWidget(view);
    auto *column = new QVBoxLayout(front);
    column->setContentsMargins(16, 12, 16, 12);
    auto *row = new QHBoxLayout;
    tool(ui, &MainWindowUi::editBackBtn, front, "editBackBtn", "backnom.png", "Back", row);
    // The stretch leaves Back at the left edge and pushes the buttons added after it to the right.
    row->addStretch(1);
    tool(ui, &MainWindowUi::changePhotoDateBtn, front, "changePhotoDateBtn", "savechanges.png",
         "Photo Date", row);
    tool(ui, &MainWindowUi::changeMutiPhotoDateBtn, front, "changeMutiPhotoDateBtn",
         "savechanges.png", "All Dates", row);
    tool(ui, &MainWindowUi::editTemplateBtn, front, "editTemplateBtn", "templatenom.png",
         "Template", row);
    tool(ui, &MainWindowUi::editApplyBtn, front, "editApplyBtn", "applynom.png", "Apply", row);
    column->addLayout(row);
    // What the edit view does: the fields beside it take typing until Apply or Back.
    auto *hint = new QLabel(
        QObject::tr("Type into the fields on the right, or click the map to place the photo; "
                    "Apply writes copies of the selected photos into the storage location."),
        front);
    hint->setObjectName(QStringLiteral("hintText"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *picture = new QLabel(front);
    picture->setObjectName(QStringLiteral("editPhotoView"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(200, 160);
    // With the only stretch factor in the column, the picture takes the height that the buttons,
    // hint and progress bar leave over.
    column->addWidget(picture, 1);
    ui.previewProgressor = new QProgressBar(front);
    ui.previewProgressor->setObjectName(QStringLiteral("previewProgressor"));
    // An empty range turns the bar into a busy indicator, so it needs no progress values while it
    // is shown.
    ui.previewProgressor->setRange(0, 0);
    ui.previewProgressor->setTextVisible(false);
    column->addWidget(ui.previewProgressor);
    stack->addWidget(ui.editImageView);
    stack->addWidget(front);
    // The first widget added becomes current and stays on top, which here is the image view.
    // Making front current raises it, so its buttons are the ones that receive clicks.
    stack->setCurrentWidget(front);
    view->hide();
    return view;
}

// The selected photo's property outline: Key and Value columns, groups opening and closing.
QTreeView *buildOutline(MainWindowUi &ui, QWidget *parent) {
    auto *outline = new QTreeView(parent);
    outline->setObjectName(QStringLiteral("localOutlineView"));
    // setModel does not take ownership, so the model gets the outline as its parent and is deleted
    // with it. It starts with no rows and two columns.
    ui.localTreeController = new QStandardItemModel(0, 2, outline);
    ui.localTreeController->setObjectName(QStringLiteral("localTreeController"));
    outline->setModel(ui.localTreeController);
    // Lets the view measure one row and reuse that height, which holds only while each row is
    // equally tall; a multi-line value would not get extra room.
    outline->setUniformRowHeights(true);
    outline->setVerticalScrollBar(new QMScroller(Qt::Vertical, outline));
    outline->setAlternatingRowColors(true);
    outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline->setTextElideMode(Qt::ElideMiddle);
    outline->header()->setStretchLastSection(true);
    // Section 0 exists only once the model with its columns is set, so this has to follow
    // setModel. The second column then stretches over the remaining width.
    outline->header()->resizeSection(0, 210);
    // Every cell of the outline is drawn in white on the dark page.
    outline->setStyleSheet(QStringLiteral(
        "QTreeView { background: #16171a; alternate-background-color: #1a1b1f; color: #ffffff;"
        " border: none; outline: 0; }"
        "QTreeView::item:selected { background: #2d5fae; }"
        "QHeaderView::section { background: #1f2024; color: #9da1aa; border: none;"
        " border-right: 1px solid #2a2c31; padding: 4px 6px; }"));
    ui.localOutlineView = outline;
    return outline;
}

// The detail column: the photo, its detail fields and, for a located photo, the map.
QWidget *buildDetails(MainWindowUi &ui, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("photoDetailScroll"));
    scroll->setWidgetResizable(true);
    // The body is resized to the viewport's width and cannot be scrolled sideways, so content with
    // a larger minimum width would be cut off at the right.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    ui.localPhotoImageView = new QLabel(body);
    ui.localPhotoImageView->setObjectName(QStringLiteral("localPhotoImageView"));
    ui.localPhotoImageView->setAlignment(Qt::AlignCenter);
    ui.localPhotoImageView->setFixedHeight(140);
    // The selector matches the object name set above; changing one without the other drops the
    // background and border.
    ui.localPhotoImageView->setStyleSheet(QStringLiteral(
        "QLabel#localPhotoImageView { background: #0d0e10; border: 1px solid #2a2c31;"
        " border-radius: 6px; }"));
    column->addWidget(ui.localPhotoImageView);
    ui.currentlocalMapView = new MapView(body);
    ui.currentlocalMapView->setObjectName(QStringLiteral("currentlocalMapView"));
    ui.currentlocalMapView->setFixedHeight(170);
    column->addWidget(ui.currentlocalMapView);

    // How many photos the fields speak for, and the control that opens the edit view.
    auto *head = new QHBoxLayout;
    ui.photoSelectionlab = new QLabel(body);
    ui.photoSelectionlab->setObjectName(QStringLiteral("selectionNote"));
    head->addWidget(ui.photoSelectionlab, 1);
    ui.starteditBtn = makePictureButton(body, "starteditBtn", "editnom.png", tr("Edit"), true);
    ui.starteditBtn->setToolTip(tr("Edit the selected photos' fields (Ctrl+E)"));
    ui.starteditBtn->setFixedSize(60, 56);
    head->addWidget(ui.starteditBtn);
    column->addLayout(head);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(4);
    // Each table row becomes one form line. Read-only facts go into photoFactOutlets and editable
    // ones into photoFieldOutlets, so code that walks the second map meets line edits only.
    for (const photo::PhotoFieldRow &row : photo::photoFieldRows()) {
        auto *caption = new QLabel(tr(row.label), body);
        caption->setObjectName(QStringLiteral("prefCaption"));
        const QString outlet = QString::fromLatin1(row.outlet);
        if (!photo::isEditablePhotoField(row)) {
            // The file's own facts are read, never typed: plain text that can be copied.
            auto *fact = new QLabel(body);
            fact->setObjectName(outlet);
            fact->setTextInteractionFlags(Qt::TextSelectableByMouse);
            fact->setWordWrap(true);
            ui.photoFactOutlets.insert(outlet, fact);
            form->addRow(caption, fact);
            continue;
        }
        auto *field = new QLineEdit(body);
        field->setObjectName(outlet);
        // Shown as text until the edit view opens; then the fields take typing.
        field->setReadOnly(true);
        ui.photoFieldOutlets.insert(outlet, field);
        form->addRow(caption, field);
    }
    column->addLayout(form);
    // The model text again and the camera date again, as the photo editors read them.
    for (const char *outlet : {"photoDPIlab", "photoModDatelab"}) {
        // These two share the map with the visible fields, so a lookup by outlet name finds them
        // in the same way. They are in no layout.
        auto *hidden = new QLineEdit(body);
        hidden->setObjectName(QString::fromLatin1(outlet));
        // A child that is not hidden explicitly appears together with its parent, and without a
        // layout it would sit in the body's top left corner over the photo.
        hidden->hide();
        ui.photoFieldOutlets.insert(QString::fromLatin1(outlet), hidden);
    }

    // Takes up spare height when the viewport is taller than the content, so the form rows stay
    // together at the top.
    column->addStretch(1);
    scroll->setFixedWidth(370);
    return scroll;
}

} // namespace

// Call this once for a page that has no layout yet, since a widget accepts only one. Afterwards
// the ui members for the tools, browsers, outline, details and edit view are set, with the
// computer's side prepared as the starting state.
void buildPhotoPage(MainWindowUi &ui, QWidget *page) {
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The photo tools: shown in the window's tool bar beside the Media and Photos switch while
    // this page is up (the window's builder places the group).
    auto *bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("photoBar"));
    ui.photoToolGroup = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    ui.localphotoBtn =
        makePictureButton(bar, "localphotoBtn", "localphotodown.png", tr("Computer"));
    ui.cameraphotoBtn =
        makePictureButton(bar, "cameraphotoBtn", "cameraphotonom.png", tr("Camera"));
    for (PRButton *b : {ui.localphotoBtn, ui.cameraphotoBtn}) {
        // The caption given at creation is cleared, leaving a picture-only switch that fits the
        // small fixed size.
        b->setText(QString());
        b->setFixedSize(36, 28);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Which camera the camera view shows, or that none is connected.
    ui.deviceNamelab = new QLabel(tr("No camera connected"), bar);
    ui.deviceNamelab->setObjectName(QStringLiteral("deviceNamelab"));
    ui.deviceNamelab->setStyleSheet(QStringLiteral("QLabel#deviceNamelab { color: #9da1aa; }"));
    // A fixed width keeps the tools beside it from moving when the text changes; a name wider than
    // 110 pixels does not fit in full.
    ui.deviceNamelab->setFixedWidth(110);
    row->addSpacing(6);
    row->addWidget(ui.deviceNamelab, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    tool(ui, &MainWindowUi::opendeviceBtn, bar, "opendeviceBtn", "opendevice.png", "Open Device",
         row);
    tool(ui, &MainWindowUi::downloadPhotoBtn, bar, "downloadPhotoBtn", "downloadphoto.png",
         "Download", row);
    tool(ui, &MainWindowUi::importEditPhotoBtn, bar, "importEditPhotoBtn", "importphototoedit.png",
         "Import & Edit", row);
    tool(ui, &MainWindowUi::deletePhotoBtn, bar, "deletePhotoBtn", "delete.png", "Delete", row);
    tool(ui, &MainWindowUi::viewExifBtn, bar, "viewExifBtn", "editphotometa.png", "EXIF", row);
    tool(ui, &MainWindowUi::removeExifBtn, bar, "removeExifBtn", "deletemetadata.png",
         "Remove EXIF", row);
    tool(ui, &MainWindowUi::localeditexifBtn, bar, "localeditexifBtn", "editexifnom.png",
         "Edit EXIF", row);
    row->addStretch(1);
    ui.importPhotobtn =
        makePictureButton(bar, "importPhotobtn", "extractmetanom.png", tr("Add Photos"));
    ui.editMetaDataLocalBtn =
        makePictureButton(bar, "editMetaDataLocalBtn", "extractmetanom.png", tr("Photo Metadata"));
    ui.remoMetaDataLocalBtn =
        makePictureButton(bar, "remoMetaDataLocalBtn", "quickactnom.png", tr("Remove Metadata"));
    for (PRButton *b : {ui.importPhotobtn, ui.editMetaDataLocalBtn, ui.remoMetaDataLocalBtn}) {
        b->setFixedHeight(30);
        // The minimum follows the translated caption, measured in the button's font, plus 22
        // pixels around it: a 90-pixel caption gives 112. Captions up to 108 pixels stay within
        // the 130 maximum.
        b->setMinimumWidth(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 22);
        b->setMaximumWidth(130);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    // The computer's side shows first: the camera's tools wait for camera mode.
    for (QWidget *tool : std::initializer_list<QWidget *>{
             ui.deviceNamelab, ui.opendeviceBtn, ui.downloadPhotoBtn, ui.importEditPhotoBtn,
             ui.deletePhotoBtn, ui.viewExifBtn, ui.removeExifBtn})
        tool->hide();
    // Hiding the bar is separate from hiding its children: when the bar is shown later, the camera
    // tools hidden above stay hidden until each is shown itself.
    bar->hide();

    // The browser, the outline and the detail column side by side; the edit view slides in
    // over them.
    auto *body = new QWidget(page);
    body->setObjectName(QStringLiteral("photoBody"));
    auto *sides = new QHBoxLayout(body);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(1);

    ui.localphotoView = new QWidget(body);
    ui.localphotoView->setObjectName(QStringLiteral("localphotoView"));
    auto *layers = new QStackedLayout(ui.localphotoView);
    // All layers share one area and none is hidden by the layout itself, so changing between
    // computer and camera takes explicit show and hide calls on the browsers.
    layers->setStackingMode(QStackedLayout::StackAll);
    ui.localPhotoViewImageView = new PRImageView(ui.localphotoView);
    ui.hasDeviceImageView = new PRImageView(ui.localphotoView);
    ui.localImageBrowserView = new NSDragImageBrowserView(ui.localphotoView);
    ui.localImageBrowserView->setObjectName(QStringLiteral("localImageBrowserView"));
    ui.imageBrowserView = new NSDragImageBrowserView(ui.localphotoView);
    ui.imageBrowserView->setObjectName(QStringLiteral("imageBrowserView"));
    ui.imageBrowserView->hide();
    ui.localImageBrowserView->setPlaceholderText(tr("Drop photos here, or choose Add Photos"));
    ui.imageBrowserView->setPlaceholderText(tr("Connect a camera and choose Open Device"));
    ui.localImageBrowserView->setViewMode(QListView::IconMode);
    // Icons are laid out again when the view is resized, so the number of columns follows the
    // width: five 116-pixel cells take 580 of a 600-pixel viewport.
    ui.localImageBrowserView->setResizeMode(QListView::Adjust);
    ui.localImageBrowserView->setMovement(QListView::Static);
    ui.localImageBrowserView->setGridSize(QSize(116, 128));
    ui.localImageBrowserView->setSpacing(6);
    ui.localImageBrowserView->setStyleSheet(
        QStringLiteral("QListView#localImageBrowserView::item { color: #e4e6eb; border-radius: "
                       "6px; padding: 3px; }"
                       "QListView#localImageBrowserView::item:selected { background: #2d5fae; }"));
    ui.localImageBrowserView->setUniformItemSizes(true);
    ui.localImageBrowserView->setWordWrap(false);
    // With wrapping off, a long caption stays on one line and loses its middle, keeping the start
    // and the end, where a file name has its extension.
    ui.localImageBrowserView->setTextElideMode(Qt::ElideMiddle);
    ui.localImageBrowserView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A static icon view turns drops off on its viewport; the browser takes dropped photos.
    ui.localImageBrowserView->viewport()->setAcceptDrops(true);
    layers->addWidget(ui.localPhotoViewImageView);
    layers->addWidget(ui.hasDeviceImageView);
    layers->addWidget(ui.localImageBrowserView);
    layers->addWidget(ui.imageBrowserView);
    // The backdrop image view was added first and would otherwise remain on top, covering the
    // browser.
    layers->setCurrentWidget(ui.localImageBrowserView);
    ui.hasDeviceImageView->hide();
    sides->addWidget(ui.localphotoView, 1);
    // Browser and outline share equally what the fixed 370-pixel detail column leaves. In a body
    // 1372 pixels wide, two 1-pixel gaps and the details leave 1000, so each gets 500.
    sides->addWidget(buildOutline(ui, body), 1);
    sides->addWidget(buildDetails(ui, body));
    // The edit view is a child of the body but not part of its layout, so it takes no space from
    // the three columns. It also gets no geometry from it: the code that shows it must set its
    // position and size.
    ui.editView = buildEditView(ui, body);
    // Only the body joins the page's column. The bar is left out, so it takes up no row above the
    // browsers.
    column->addWidget(body, 1);
}
