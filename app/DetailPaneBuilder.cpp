// The detail panes on the right of the media table: one for videos, one for audio files, and
// the empty view shown while neither has an item. Fields and labels are registered by outlet.
#include "app/AppDelegate.h"
#include "app/FieldHelp.h"
#include "app/MainWindowBuilder.h"
#include "platform/Localization.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/Pictures.h"
#include "ui/PlayerBar.h"
#include "ui/WindowViews.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The outlet serves as object name, as key in fieldOutlets and as key for the help text. The
// caption is kept untranslated and goes through tr when the row is built.
struct FieldRow {
    const char *outlet;
    const char *caption;
};

// Upper-cases after translation, so callers pass normally cased text. The titles share one object
// name, which can select them as a group but can't tell one from another.
QLabel *sectionTitle(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

QWidget *playerPlaceholder(QWidget *parent, const char *outlet) {
    auto *view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(outlet));
    view->setMinimumHeight(150);
    // The outlet fills %1, giving for example "QWidget#theplayerView { ... }". Selecting by object
    // name keeps the border and background from spreading to child widgets.
    view->setStyleSheet(
        QStringLiteral(
            "QWidget#%1 { background: #0d0e10; border: 1px solid #2a2c31; border-radius: 6px; }")
            .arg(QString::fromLatin1(outlet)));
    return view;
}

// Appends one text line per pair to the column. Each label starts with its bare caption, such as
// "Kind:", and is reachable afterwards through labelOutlets. Both panes register in that same map,
// so an outlet has to be unique across them.
void addLabels(AppDelegate &d, QWidget *parent, QVBoxLayout *column,
               std::initializer_list<std::pair<const char *, const char *>> labels) {
    for (const auto &[outlet, bare] : labels) {
        auto *label = new QLabel(tr(bare), parent);
        label->setObjectName(QStringLiteral("infoLabel"));
        // The object name is the same for each of these labels, so the outlet is kept in a
        // property to identify a single one.
        label->setProperty("outlet", QString::fromLatin1(outlet));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Long file names have to wrap, because the pane's body has no horizontal scroll bar to
        // reach the cut-off part.
        label->setWordWrap(true);
        d.labelOutlets.insert(QString::fromLatin1(outlet), label);
        column->addWidget(label);
    }
}

// Builds one form of captioned edits and registers each edit in fieldOutlets. Unlike the info
// labels, an edit carries its outlet as object name. The two panes share the map, so their outlets
// must differ here as well.
void addFields(AppDelegate &d, QWidget *parent, QVBoxLayout *column,
               std::initializer_list<FieldRow> rows) {
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    for (const FieldRow &row : rows) {
        auto *field = new QLineEdit(parent);
        field->setObjectName(QString::fromLatin1(row.outlet));
        d.fieldOutlets.insert(QString::fromLatin1(row.outlet), field);
        auto *caption = new QLabel(tr(row.caption), parent);
        caption->setObjectName(QStringLiteral("prefCaption"));
        // Each call creates a separate form with its own caption column. The common minimum width
        // lets the edits of the Metadata and Location forms line up, as long as no caption needs
        // more than 78 pixels.
        caption->setMinimumWidth(78);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption names the field for screen readers; the tooltip says what it holds and
        // how each container stores it.
        caption->setBuddy(field);
        field->setAccessibleName(tr(row.caption));
        // Looked up by outlet, so a field whose outlet has no row in the help table ends up with
        // an empty tooltip and description.
        const QString help = FieldHelp::forOutlet(QString::fromLatin1(row.outlet));
        field->setToolTip(help);
        field->setAccessibleDescription(help);
        caption->setToolTip(help);
        form->addRow(caption, field);
    }
    column->addLayout(form);
}

// A pane's scrolling body.
QVBoxLayout *scrollingBody(QWidget *pane) {
    // Puts a scroll area over the whole pane and returns the column inside its body. Callers fill
    // that column and get the body back through parentWidget(), which for a widget's top-level
    // layout is the widget it was installed on.
    auto *outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    // Lets the body follow the width of the viewport. With the horizontal bar switched off, a body
    // that kept a wider size of its own would be cut off at the right.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the new bar and deletes the one it replaces.
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    return column;
}

// Fills the video pane from top to bottom: player area, player bar, artwork beside the file facts,
// further facts, the metadata form, and the location form with its map. The widgets later code
// needs are stored in the delegate on the way; the pane itself is returned for the caller to store
// and place.
QWidget *buildVideoPane(AppDelegate &d, QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("videoContentView"));
    QVBoxLayout *column = scrollingBody(pane);
    // Children get the body as parent rather than the pane, so that they scroll with it.
    QWidget *body = column->parentWidget();
    d.theplayerView = playerPlaceholder(body, "theplayerView");
    // Overrides the 150 pixels that playerPlaceholder set.
    d.theplayerView->setMinimumHeight(180);
    column->addWidget(d.theplayerView);
    d.videoPlayerBar = new PlayerBar(body);
    column->addWidget(d.videoPlayerBar);
    column->addSpacing(10);
    auto *top = new QHBoxLayout;
    d.mediaImageView = new PRArtworkImageView(body);
    d.mediaImageView->setObjectName(QStringLiteral("mediaImageView"));
    d.mediaImageView->setFixedSize(96, 96);
    top->addWidget(d.mediaImageView, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    addLabels(d, body, facts,
              {{"mediaFileNamelab", "File Name:"},
               {"mediaFileKindlab", "Kind:"},
               {"mediaFileSizelab", "File Size:"},
               {"mediaDurationlab", "Duration:"},
               {"mediaFileDimensionlab", "File Dimensions:"}});
    // The artwork has a fixed size, so the stretch hands the facts all the remaining width of the
    // row.
    top->addLayout(facts, 1);
    column->addLayout(top);
    column->addSpacing(4);
    addLabels(d, body, column,
              {{"mediaMoidfyDatelab", "Record Date:"},
               {"mediaCreateDatelab", "Created Date:"},
               {"mediaBitratelab", "Bitrate:"},
               {"mediaSamRatelab", "Sample Rate:"},
               {"mediaChannelCountlab", "Channels:"},
               {"mediaLocationlab", "Location:"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Metadata")));
    addFields(d, body, column,
              {{"mediaTitle", "Title"},
               {"mediaAlumArtis", "Album"},
               {"mediaArtist", "Artist"},
               {"mediaMake", "Director"},
               {"mediaModel", "Actor"},
               {"mediaProducer", "Producer"},
               {"mediaCreatedDate", "Created"},
               {"mediaShootDate", "Shot"},
               {"mediaReleaseYear", "Publisher"},
               {"mediaCopyright", "Copyright"},
               {"mediakeywords", "Keywords"},
               {"mediaSoftware", "Description"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Location")));
    addFields(d, body, column,
              {{"mediaLatitude", "Latitude"},
               {"mediaLongtitude", "Longitude"},
               {"mediaAatitude", "Altitude"}});
    // The map lies inside the scrolling column, where the minimum height keeps it from being
    // squeezed flat by the rows above it.
    d.mediaMapView = new MapView(body);
    d.mediaMapView->setObjectName(QStringLiteral("mediaMapView"));
    d.mediaMapView->setMinimumHeight(200);
    column->addWidget(d.mediaMapView);
    // Takes up spare height, so that in a tall window the rows stay together at the top instead of
    // spreading apart.
    column->addStretch(1);
    return pane;
}

// Built like the video pane, but with the artwork and facts above the player bar, and without a
// separate picture area or a map.
QWidget *buildAudioPane(AppDelegate &d, QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("audioContentView"));
    QVBoxLayout *column = scrollingBody(pane);
    QWidget *body = column->parentWidget();
    auto *top = new QHBoxLayout;
    d.audioArtImageView = new PRArtworkImageView(body);
    d.audioArtImageView->setObjectName(QStringLiteral("audioArtImageView"));
    d.audioArtImageView->setFixedSize(120, 120);
    top->addWidget(d.audioArtImageView, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    addLabels(d, body, facts,
              {{"audioFileNamelab", "File Name:"},
               {"audioFileKindlab", "Kind:"},
               {"audioFileSizelab", "File Size:"},
               {"audioDurationlab", "Duration:"},
               {"audioBitratelab", "Bitrate:"},
               {"audioSamRatelab", "Sample Rate:"}});
    top->addLayout(facts, 1);
    column->addLayout(top);
    d.audioPlayerBar = new PlayerBar(body);
    d.audioPlayerBar->setObjectName(QStringLiteral("audioPlayerView"));
    d.audioPlayerBar->setStyleSheet(
        QStringLiteral("QWidget#audioPlayerView { background: #121315; border: 1px solid #2a2c31; "
                       "border-radius: 6px; }"));
    // A second pointer to the same widget, not another view: hiding or restyling one affects the
    // other, and it must be deleted only once.
    d.audioPlayerView = d.audioPlayerBar;
    column->addSpacing(8);
    column->addWidget(d.audioPlayerBar);
    column->addSpacing(4);
    addLabels(d, body, column,
              {{"audioChannelCountlab", "Channels:"},
               {"audioCreateDatelab", "Created Date:"},
               {"audioMoidfyDatelab", "Modified Date:"},
               {"audioLocationlab", "Location:"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Metadata")));
    addFields(d, body, column,
              {{"titlelab", "Title"},
               {"subtitlelab", "Subtitle"},
               {"artistlab", "Artist"},
               {"abulmlab", "Album"},
               {"ablumAristlab", "Album Artist"},
               {"trackNumberField", "Track"},
               {"composerlab", "Composer"},
               {"createdDatelab", "Created"},
               {"recordDatelab", "Recorded"},
               {"releaseYearlab", "Year"},
               {"copyrightlab", "Copyright"},
               {"publishlab", "Publisher"},
               {"bandlab", "Band"},
               {"commentslab", "Comments"},
               {"lyricslab", "Lyricist"}});
    column->addStretch(1);
    return pane;
}

// The stretches before and after the content centre it vertically. It registers no outlets, so it
// needs no delegate.
QWidget *buildEmptyView(QWidget *parent) {
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("mediaEmptyView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *picture = new QLabel(view);
    // Fits the picture into 96 by 96 with its proportions kept: a 200 by 100 original would become
    // 96 by 48.
    picture->setPixmap(Pictures::named(QStringLiteral("artworkimage"))
                           .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    auto *text = new QLabel(tr("Select a file to see its details and edit its metadata."), view);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addSpacing(10);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}

} // namespace

// Stacks the three views and the action bar in the container's column and stores the pointers in
// the delegate. Nothing is hidden here: choosing which view shows is done through those pointers.
// A box layout gives hidden widgets no space, so a view shown alone fills the height above the
// actions.
void buildDetailPanes(AppDelegate &d, QWidget *container) {
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    d.mediaEmptyView = buildEmptyView(container);
    d.videoContentView = buildVideoPane(d, container);
    d.audioContentView = buildAudioPane(d, container);
    column->addWidget(d.mediaEmptyView, 1);
    column->addWidget(d.videoContentView, 1);
    column->addWidget(d.audioContentView, 1);

    // Sits outside the panes' scroll areas and is added without stretch, so the buttons stay in
    // view at the bottom while a pane scrolls.
    auto *actions = new QWidget(container);
    d.paneActionsView = actions;
    actions->setObjectName(QStringLiteral("paneActions"));
    actions->setStyleSheet(
        QStringLiteral("QWidget#paneActions { border-top: 1px solid #2a2c31; }"));
    auto *stack = new QVBoxLayout(actions);
    stack->setContentsMargins(18, 8, 18, 12);
    stack->setSpacing(6);
    d.selectionNote = new QLabel(actions);
    d.selectionNote->setObjectName(QStringLiteral("selectionNote"));
    d.selectionNote->setWordWrap(true);
    // Hidden until there is something to say; meanwhile the note takes no room above the buttons.
    d.selectionNote->hide();
    stack->addWidget(d.selectionNote);
    d.savedToLabel = new QLabel(actions);
    d.savedToLabel->setObjectName(QStringLiteral("savedToLabel"));
    // The text is parsed as HTML so that it can hold a link, which means that characters such as <
    // or & in a file name must be escaped before they are set.
    d.savedToLabel->setTextFormat(Qt::RichText);
    d.savedToLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                            Qt::LinksAccessibleByKeyboard);
    d.savedToLabel->hide();
    // The link's own target is ignored: a click reveals the last saved copy, whatever the link
    // says. Passing the delegate as context drops the connection when it is destroyed, before the
    // captured reference could dangle.
    QObject::connect(d.savedToLabel, &QLabel::linkActivated, &d, [&d] { d.revealLastSavedCopy(); });
    stack->addWidget(d.savedToLabel);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    stack->addLayout(row);
    // Removing metadata is a plain control calling its command; saving is a picture button.
    d.removeMetadataBtn = new QPushButton(tr("Remove Metadata"), actions);
    d.removeMetadataBtn->setFixedHeight(30);
    // The command travels as a string, so the compiler won't notice if the name is changed in one
    // place only.
    QObject::connect(d.removeMetadataBtn, &QPushButton::clicked, &d,
                     [&d] { d.runCommand(QStringLiteral("RemoveSelectedMediaFileAction")); });
    d.SaveMediaChangesBtn =
        makePictureButton(actions, "SaveMediaChangesBtn", "savechangenom.png", tr("Save Changes"));
    d.SaveMediaChangesBtn->setFixedHeight(30);
    // Equal stretch factors let the two buttons share the width of the row.
    row->addWidget(d.removeMetadataBtn, 1);
    row->addWidget(d.SaveMediaChangesBtn, 1);
    d.removeMetadataBtn->setToolTip(
        tr("Writes a copy of each selected file without its metadata to the storage location"));
    d.SaveMediaChangesBtn->setToolTip(
        tr("Writes a copy of each selected file with the edited fields to the storage location; "
           "the files themselves stay unchanged"));
    column->addWidget(actions);
}
