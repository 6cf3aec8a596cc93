// The detail panes on the right of the media table: one for videos, one for audio files, and
// the empty view shown while neither has an item. Fields and labels are registered by outlet.
#include "app/FieldHelp.h"
#include "app/MainWindowBuilder.h"
#include "app/MainWindowUi.h"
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

// One editable row. The outlet is the field's object name, its key in fieldOutlets and its key for
// the help text; the caption is the untranslated source text.
struct FieldRow {
    const char *outlet;
    const char *caption;
};

// Takes text that is already translated and upper-cases it here, so the translation keys stay in
// ordinary case ("Metadata").
QLabel *sectionTitle(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("sectionTitle"));
    return label;
}

// The outlet doubles as the id in the style selector, which confines the background and border to
// this widget and keeps them off whatever is placed inside it.
QWidget *playerPlaceholder(QWidget *parent, const char *outlet) {
    auto *view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(outlet));
    view->setMinimumHeight(150);
    view->setStyleSheet(
        QStringLiteral(
            "QWidget#%1 { background: #0d0e10; border: 1px solid #2a2c31; border-radius: 6px; }")
            .arg(QString::fromLatin1(outlet)));
    return view;
}

// Adds one read-only line per pair to the column and registers it in labelOutlets. A label starts
// with its bare caption, such as "Kind:", as its whole text.
void addLabels(MainWindowUi &ui, QWidget *parent, QVBoxLayout *column,
               std::initializer_list<std::pair<const char *, const char *>> labels) {
    for (const auto &[outlet, bare] : labels) {
        auto *label = new QLabel(tr(bare), parent);
        // All these labels share one object name, so it can't tell them apart; the outlet property
        // and the map entry below identify a label instead.
        label->setObjectName(QStringLiteral("infoLabel"));
        label->setProperty("outlet", QString::fromLatin1(outlet));
        // Lets the user select and copy a value, such as a file name, with the mouse.
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        // The video and audio panes fill the same map, so an outlet name has to be unique across
        // both.
        ui.labelOutlets.insert(QString::fromLatin1(outlet), label);
        column->addWidget(label);
    }
}

// Builds one form per call and appends it to the column. A pane that calls this twice has two
// independent forms under separate section titles.
void addFields(MainWindowUi &ui, QWidget *parent, QVBoxLayout *column,
               std::initializer_list<FieldRow> rows) {
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(6);
    for (const FieldRow &row : rows) {
        auto *field = new QLineEdit(parent);
        // Unlike the info labels, a field carries its outlet as its object name, so it can be
        // found by either that name or the map.
        field->setObjectName(QString::fromLatin1(row.outlet));
        ui.fieldOutlets.insert(QString::fromLatin1(row.outlet), field);
        auto *caption = new QLabel(tr(row.caption), parent);
        caption->setObjectName(QStringLiteral("prefCaption"));
        // Separate forms don't share column widths. The common minimum lines up the fields of the
        // forms in one pane as long as no caption needs more than 78 pixels.
        caption->setMinimumWidth(78);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption names the field for screen readers; the tooltip says what it holds and
        // how each container stores it.
        caption->setBuddy(field);
        field->setAccessibleName(tr(row.caption));
        // An outlet without a help row gives an empty string, which leaves the field and its
        // caption without a tooltip.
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
    auto *outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(pane);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    // The body follows the width of the viewport. With the horizontal bar switched off this is
    // what makes long labels wrap instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the new bar and deletes the one it had.
    scroll->setVerticalScrollBar(new QMScroller(Qt::Vertical, scroll));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("detailBody"));
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // Installed on the body, not the pane, so that parentWidget() of the returned layout gives the
    // body. Both pane builders rely on that to find the parent for their widgets.
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(6);
    return column;
}

// Stacks the player, its bar, the artwork beside the file facts, the metadata and location fields
// and the map in one scrolling column. The widgets used later are stored in `ui`, while Qt's
// parent chain owns them.
QWidget *buildVideoPane(MainWindowUi &ui, QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("videoContentView"));
    QVBoxLayout *column = scrollingBody(pane);
    QWidget *body = column->parentWidget();
    ui.theplayerView = playerPlaceholder(body, "theplayerView");
    // Raises the placeholder's general minimum of 150 for this pane.
    ui.theplayerView->setMinimumHeight(180);
    column->addWidget(ui.theplayerView);
    ui.videoPlayerBar = new PlayerBar(body);
    column->addWidget(ui.videoPlayerBar);
    column->addSpacing(10);
    auto *top = new QHBoxLayout;
    ui.mediaImageView = new PRArtworkImageView(body);
    ui.mediaImageView->setObjectName(QStringLiteral("mediaImageView"));
    ui.mediaImageView->setFixedSize(96, 96);
    // Top alignment keeps the picture level with the first fact when wrapped labels make the right
    // side taller than 96 pixels.
    top->addWidget(ui.mediaImageView, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    // The facts layout belongs to no widget yet, so the labels get the body as their parent
    // directly; the layout is attached when it is added to the row.
    addLabels(ui, body, facts,
              {{"mediaFileNamelab", "File Name:"},
               {"mediaFileKindlab", "Kind:"},
               {"mediaFileSizelab", "File Size:"},
               {"mediaDurationlab", "Duration:"},
               {"mediaFileDimensionlab", "File Dimensions:"}});
    top->addLayout(facts, 1);
    column->addLayout(top);
    column->addSpacing(4);
    // Outlets are lookup keys and may differ from what the user reads: mediaMoidfyDatelab carries
    // the record date caption.
    addLabels(ui, body, column,
              {{"mediaMoidfyDatelab", "Record Date:"},
               {"mediaCreateDatelab", "Created Date:"},
               {"mediaBitratelab", "Bitrate:"},
               {"mediaSamRatelab", "Sample Rate:"},
               {"mediaChannelCountlab", "Channels:"},
               {"mediaLocationlab", "Location:"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Metadata")));
    // The caption, not the outlet, tells what a row holds: mediaMake is the director, mediaModel
    // the actor, mediaReleaseYear the publisher and mediaSoftware the description. FieldHelp
    // describes them the same way, so a change of meaning has to be made in both places.
    addFields(ui, body, column,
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
               {"mediaSoftware", "Description"},
               {"mediaGenre", "Genre"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Location")));
    addFields(ui, body, column,
              {{"mediaLatitude", "Latitude"},
               {"mediaLongtitude", "Longitude"},
               {"mediaAatitude", "Altitude"}});
    ui.mediaMapView = new MapView(body);
    ui.mediaMapView->setObjectName(QStringLiteral("mediaMapView"));
    // The body may shrink to the minimum heights of its contents, so this keeps the map usable in
    // a low window; the pane scrolls instead.
    ui.mediaMapView->setMinimumHeight(200);
    column->addWidget(ui.mediaMapView);
    // Takes up the spare height, so the contents stay together at the top of a tall pane.
    column->addStretch(1);
    return pane;
}

// Same construction as the video pane, but the artwork comes first, the player bar has its own
// frame, and there are no coordinate fields and no map.
QWidget *buildAudioPane(MainWindowUi &ui, QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("audioContentView"));
    QVBoxLayout *column = scrollingBody(pane);
    QWidget *body = column->parentWidget();
    auto *top = new QHBoxLayout;
    ui.audioArtImageView = new PRArtworkImageView(body);
    ui.audioArtImageView->setObjectName(QStringLiteral("audioArtImageView"));
    ui.audioArtImageView->setFixedSize(120, 120);
    top->addWidget(ui.audioArtImageView, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    addLabels(ui, body, facts,
              {{"audioFileNamelab", "File Name:"},
               {"audioFileKindlab", "Kind:"},
               {"audioFileSizelab", "File Size:"},
               {"audioDurationlab", "Duration:"},
               {"audioBitratelab", "Bitrate:"},
               {"audioSamRatelab", "Sample Rate:"}});
    top->addLayout(facts, 1);
    column->addLayout(top);
    ui.audioPlayerBar = new PlayerBar(body);
    // The object name has to match the id in the style sheet set next, otherwise the frame is not
    // drawn.
    ui.audioPlayerBar->setObjectName(QStringLiteral("audioPlayerView"));
    ui.audioPlayerBar->setStyleSheet(
        QStringLiteral("QWidget#audioPlayerView { background: #121315; border: 1px solid #2a2c31; "
                       "border-radius: 6px; }"));
    // Both members point to the same widget, so hiding or enabling one does the same to the other.
    ui.audioPlayerView = ui.audioPlayerBar;
    column->addSpacing(8);
    column->addWidget(ui.audioPlayerBar);
    column->addSpacing(4);
    addLabels(ui, body, column,
              {{"audioChannelCountlab", "Channels:"},
               {"audioCreateDatelab", "Created Date:"},
               {"audioMoidfyDatelab", "Modified Date:"},
               {"audioLocationlab", "Location:"}});
    column->addSpacing(12);
    column->addWidget(sectionTitle(body, tr("Metadata")));
    // As in the video pane, captions decide the meaning: lyricslab holds the lyricist, not the
    // lyrics.
    addFields(ui, body, column,
              {{"titlelab", "Title"},
               {"subtitlelab", "Subtitle"},
               {"artistlab", "Artist"},
               {"abulmlab", "Album"},
               {"ablumAristlab", "Album Artist"},
               {"trackNumberField", "Track"},
               {"discNumberField", "Disc"},
               {"composerlab", "Composer"},
               {"genrelab", "Genre"},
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

// Has no outlets to register, so it needs no `ui`. The equal stretches above and below centre the
// picture and text vertically.
QWidget *buildEmptyView(QWidget *parent) {
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("mediaEmptyView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *picture = new QLabel(view);
    // Fits the picture into a 96 by 96 box without distorting it: one of 200 by 100 would become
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

// Expects a container without a layout. The three views go into one column with equal stretch, so
// when one is shown and the others are hidden it takes the whole height above the actions. None is
// hidden here.
void buildDetailPanes(MainWindowUi &ui, QWidget *container) {
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui.mediaEmptyView = buildEmptyView(container);
    ui.videoContentView = buildVideoPane(ui, container);
    ui.audioContentView = buildAudioPane(ui, container);
    column->addWidget(ui.mediaEmptyView, 1);
    column->addWidget(ui.videoContentView, 1);
    column->addWidget(ui.audioContentView, 1);

    // The action bar sits outside the scrolling bodies, so it stays in view while a pane scrolls,
    // and the same buttons serve both panes.
    auto *actions = new QWidget(container);
    ui.paneActionsView = actions;
    actions->setObjectName(QStringLiteral("paneActions"));
    actions->setStyleSheet(
        QStringLiteral("QWidget#paneActions { border-top: 1px solid #2a2c31; }"));
    auto *stack = new QVBoxLayout(actions);
    stack->setContentsMargins(18, 8, 18, 12);
    stack->setSpacing(6);
    ui.selectionNote = new QLabel(actions);
    ui.selectionNote->setObjectName(QStringLiteral("selectionNote"));
    ui.selectionNote->setWordWrap(true);
    // A hidden label takes no room in the layout, so the bar has just its buttons until there is a
    // note to show.
    ui.selectionNote->hide();
    stack->addWidget(ui.selectionNote);
    ui.savedToLabel = new QLabel(actions);
    ui.savedToLabel->setObjectName(QStringLiteral("savedToLabel"));
    // The text is read as HTML, not guessed, because it may carry links. A path put into it has to
    // be escaped first, since "&" and "<" count as markup.
    ui.savedToLabel->setTextFormat(Qt::RichText);
    ui.savedToLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
    ui.savedToLabel->hide();
    stack->addWidget(ui.savedToLabel);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    stack->addLayout(row);
    // Removing metadata is a plain control calling its command; saving is a picture button.
    ui.removeMetadataBtn = new QPushButton(tr("Remove Metadata"), actions);
    ui.removeMetadataBtn->setFixedHeight(30);
    ui.SaveMediaChangesBtn =
        makePictureButton(actions, "SaveMediaChangesBtn", "savechangenom.png", tr("Save Changes"));
    ui.SaveMediaChangesBtn->setFixedHeight(30);
    // Equal stretch gives both buttons the same share of the width, whatever the length of their
    // translated titles.
    row->addWidget(ui.removeMetadataBtn, 1);
    row->addWidget(ui.SaveMediaChangesBtn, 1);
    ui.removeMetadataBtn->setToolTip(
        tr("Writes a copy of each selected file without its metadata to the storage location"));
    ui.SaveMediaChangesBtn->setToolTip(
        tr("Writes a copy of each selected file with the edited fields to the storage location; "
           "the files themselves stay unchanged"));
    // Added without stretch, so the bar keeps its natural height and the views above get the rest.
    column->addWidget(actions);
}
