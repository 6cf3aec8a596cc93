// The media table over the media list and the detail panes it shows.
#include "tests/gui/GuiFixture.h"

#include "app/MediaSort.h"
#include "app/MediaTableModel.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriterContext.h"
#include "platform/NotificationCenter.h"
#include "ui/DropTargets.h"
#include "ui/MapView.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"
#include "ui/PSHeadTableCell.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

// Builds a list item from plain strings. No file is created, so a path such as "/media/b.mp4" need
// not exist, and the size is the text a row would show, such as "1.50 KB", not a number of bytes.
IKImageItemPtr record(const QString &name, const QString &size = {},
                      const QString &dir = QStringLiteral("/media")) {
    auto item = std::make_shared<IKImageItem>();
    item->setFileName(name);
    item->setFilePath(dir + QLatin1Char('/') + name);
    item->setFileSize(size);
    return item;
}

// Reads the order from the list itself. rowsOf reads it from the table model, which follows on a
// timer, so the two can differ until waitForTable has run.
QStringList namesOf(const MediaList &list) {
    QStringList names;
    for (const IKImageItemPtr &item : list.items())
        names << item->fileName();
    return names;
}

// Takes the names from column 0 of the model, in row order, as the table would show them.
QStringList rowsOf(const AppDelegate &d) {
    QStringList names;
    for (int row = 0; row < d.mediaTableModel()->rowCount(); ++row)
        names << d.mediaTableModel()->index(row, 0).data().toString();
    return names;
}

// Gives the tests a controller without media players and a way to fill its list. A test that needs
// a real player calls start() itself instead of started().
class MediaTableTest : public GuiFixture {
protected:
    AppDelegate &started() {
        AppDelegate &d = start();
        d.hooks.makePlayers = false;
        return d;
    }
    // Appends straight to the list, past the import, and then asks for a refresh. The wait matters
    // because callers go on to use row numbers, and a row can be selected only once the model has
    // it.
    void fill(AppDelegate &d, const QList<IKImageItemPtr> &items) {
        for (const IKImageItemPtr &item : items)
            d.mediaList().append(item);
        d.mediaList().scheduleRefresh();
        waitForTable(d);
    }
};

} // namespace

// Covers both ways into a sort: a real click on the first header section, then a direct call for
// the second click. Case is ignored and digits count as numbers, so "a2.mp4" comes before
// "A10.mp4" (2 < 10) and "part 2.mp4" before "part 10.mp4". The second click must give the exact
// reverse.
TEST_F(MediaTableTest, NameSortFirstAscendingThenDescendingWithPunctuationFirstAndNumbersByValue) {
    AppDelegate &d = started();
    fill(d, {record("b.mp4"), record("A10.mp4"), record("part 10.mp4"), record("a2.mp4"),
             record("_x.mp4"), record("part 2.mp4")});
    // The click goes to the header's viewport, because that is the widget that receives mouse
    // events in an item view. The point lies 20 pixels inside section 0, clear of its left edge,
    // where a press could start a resize.
    QTest::mouseClick(
        d.ui().dragtableView->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(d.ui().dragtableView->horizontalHeader()->sectionViewportPosition(0) + 20, 8));
    EXPECT_EQ(namesOf(d.mediaList()),
              (QStringList{"_x.mp4", "a2.mp4", "A10.mp4", "b.mp4", "part 2.mp4", "part 10.mp4"}));
    // The list is sorted as soon as the click returns, but the rows follow with the next refresh,
    // so they are compared after this wait.
    waitForTable(d);
    EXPECT_EQ(rowsOf(d), namesOf(d.mediaList()));
    EXPECT_EQ(d.selectedRows(), QList<int>{0});
    EXPECT_TRUE(d.ui().mediaHeader->sortArrowAscending());
    d.tableViewDidClickTableColumn(0);
    EXPECT_EQ(namesOf(d.mediaList()),
              (QStringList{"part 10.mp4", "part 2.mp4", "b.mp4", "A10.mp4", "a2.mp4", "_x.mp4"}));
    EXPECT_FALSE(d.ui().mediaHeader->sortArrowAscending());
}

// Checks the comparison alone, without a table. The result is read by its sign: below zero when
// the first text goes first, zero when the two are equal for sorting. "_z" goes before "a" because
// the punctuation decides before the letter after it is looked at.
TEST_F(MediaTableTest, TextOrderPutsEmptyFirstAndIgnoresCaseAndMarks) {
    EXPECT_LT(MediaSort::compareTexts(QString(), QStringLiteral("_a")), 0);
    EXPECT_LT(MediaSort::compareTexts(QStringLiteral("_z"), QStringLiteral("a")), 0);
    EXPECT_EQ(MediaSort::compareTexts(QStringLiteral("Éclair"), QStringLiteral("eclair")), 0);
    // Numbers by their value, leading zeros aside; letters by case-folded character.
    const struct {
        // "7" and "07" have the same value, so the tie is broken in favour of the text without the
        // leading zero, while "07" still goes before "8" by value. "x1y2" before "x1y10" shows
        // that a later number in the text counts by value too.
        const char *before, *after;
    } ordered[] = {
        {"a2", "A10"}, {"part 2", "part 10"}, {"take 9 b", "take 10 a"}, {"7", "07"},
        {"07", "8"},   {"x1y2", "x1y10"},     {"IMG_0099", "IMG_0100"},  {"a", "a1"},
    };
    for (const auto &o : ordered) {
        EXPECT_LT(MediaSort::compareTexts(QString::fromUtf8(o.before), QString::fromUtf8(o.after)),
                  0)
            << o.before << " < " << o.after;
        // The swapped pair must give the opposite sign. A comparison that said "less" both ways
        // would not be a valid order for a sort.
        EXPECT_GT(MediaSort::compareTexts(QString::fromUtf8(o.after), QString::fromUtf8(o.before)),
                  0)
            << o.after << " > " << o.before;
    }
}

// The sizes are chosen so that sorting by text would fail: as text, "1.50 KB" and "2.00 MB" both
// come before "999 bytes". The expected order follows the amounts instead, with 999 bytes below
// 1.50 KB and that below 2.00 MB.
TEST_F(MediaTableTest, SizeSortsAscendingAtTheFirstClick) {
    AppDelegate &d = started();
    fill(d, {record("big.mp4", "2.00 MB"), record("small.mp4", "999 bytes"),
             record("mid.mp4", "1.50 KB")});
    d.tableViewDidClickTableColumn(1);
    EXPECT_EQ(namesOf(d.mediaList()), (QStringList{"small.mp4", "mid.mp4", "big.mp4"}));
    d.tableViewDidClickTableColumn(1);
    EXPECT_EQ(namesOf(d.mediaList()), (QStringList{"big.mp4", "mid.mp4", "small.mp4"}));
}

// Guards the link between a table row and the list item that is saved. The items go in as b, c, a
// and end as c, b, a, so row 0 means c.mp4 after the sorts; an index into the order of insertion
// would save b.mp4 instead.
TEST_F(MediaTableTest, AfterASortSavingTheFirstRowRoutesExactlyThatItem) {
    AppDelegate &d = started();
    fill(d, {record("b.mp4"), record("c.mp4"), record("a.mp4")});
    d.tableViewDidClickTableColumn(0); // ascending: a, b, c
    d.tableViewDidClickTableColumn(0); // descending: c, b, a
    waitForTable(d);
    // A row may still be selected after the sorts. Clearing first makes the next call a real
    // change of selection, even if row 0 was the selected one.
    d.ui().dragtableView->clearSelection();
    d.ui().dragtableView->selectRow(0);
    EXPECT_EQ(d.mediaTableModel()->index(0, 0).data().toString(), QStringLiteral("c.mp4"));
    QStringList saved;
    writers::ContainerWriters recording;
    // Stands in for the video writer and notes the name of the item it is handed, so no media file
    // is needed. The item is .mp4, which is why the video entry is the one filled in.
    recording.saveVideo = [&](const IKImageItem &item, const metadata::MetadataEdit &,
                              const writers::WriterContext &) { saved << item.fileName(); };
    writers::WriterContext context =
        writers::WriterContext::standard(dir.path(), std::make_shared<RecordingWorkspace>());
    // The selected rows are used as indexes into items(), so the two must come from the same
    // order. That is why the test waits for the table before it selects.
    panes::savePaneEdits(d.mediaList().items(), d.selectedRows(), d.mediaPane().editState(),
                         context, recording);
    EXPECT_EQ(saved, QStringList{QStringLiteral("c.mp4")});
}

// Walks from audio to video and then to a kind that has no pane of its own. For notes.txt the pane
// is left as it was: the video pane stays visible and its label still names clip.mp4.
TEST_F(MediaTableTest, SelectionShowsThePaneOfTheItemsKind) {
    AppDelegate &d = started();
    fill(d, {record("clip.mp4"), record("song.mp3"), record("notes.txt")});
    d.ui().mainWindow->show();
    d.ui().dragtableView->selectRow(1);
    EXPECT_TRUE(d.ui().audioContentView->isVisible());
    EXPECT_FALSE(d.ui().videoContentView->isVisible());
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("audioFileNamelab"))->text(),
              QStringLiteral("File Name: song.mp3"));
    d.ui().dragtableView->selectRow(0);
    EXPECT_TRUE(d.ui().videoContentView->isVisible());
    EXPECT_FALSE(d.ui().audioContentView->isVisible());
    d.ui().dragtableView->selectRow(2);
    EXPECT_TRUE(d.ui().videoContentView->isVisible());
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("mediaFileNamelab"))->text(),
              QStringLiteral("File Name: clip.mp4"));
}

// Starts from a filled pane, with a title and a position, so that the empty state at the end is
// the result of the removal and not just how the pane began.
TEST_F(MediaTableTest, RemovingAllRowsLeavesTheVideoPaneEmpty) {
    AppDelegate &d = started();
    auto located = record("trip.mp4", "1.00 MB");
    located->setFilelatitude(10);
    located->setFilelongtitude(20);
    located->setFileTitle(QStringLiteral("Trip"));
    fill(d, {located, record("other.mp4")});
    d.ui().mainWindow->show();
    d.ui().dragtableView->selectRow(0);
    EXPECT_EQ(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))->text(),
              QStringLiteral("Trip"));
    d.ui().dragtableView->selectAll();
    // Removing several rows is asked about; Cancel keeps them.
    alertAnswer = false;
    // The hook returns alertAnswer, here false, so the question is recorded and both rows stay.
    // The message counts the selected rows, two in this case.
    d.RemoveMediaFileAction();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Remove 2 files from the list?"));
    EXPECT_EQ(d.mediaList().size(), 2);
    alertAnswer = true;
    // With the answer now true the same command empties the list. The pane must drop what it
    // showed of trip.mp4: labels go back to their bare captions, the title is cleared, the
    // placeholder returns and the map is hidden.
    d.RemoveMediaFileAction();
    EXPECT_EQ(d.mediaList().size(), 0);
    EXPECT_TRUE(d.ui().statuslab->text().contains(QStringLiteral("0 items in the list")));
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("mediaFileNamelab"))->text(),
              QStringLiteral("File Name:"));
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("mediaFileSizelab"))->text(),
              QStringLiteral("File Size:"));
    EXPECT_TRUE(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))->text().isEmpty());
    EXPECT_TRUE(d.ui().mediaImageView->showsPlaceholder());
    EXPECT_FALSE(d.ui().mediaMapView->isVisible());
    EXPECT_EQ(d.currentPlayer(), nullptr);
    EXPECT_TRUE(d.ui().leftTipView->isVisible());
}

// The item is handed to the pane directly and never enters the list. Before a width and height are
// set the label is the caption alone, not "0 x 0"; with 1920 and 1080 set it reads "1920 x 1080".
TEST_F(MediaTableTest, FileDimensionsLabel) {
    AppDelegate &d = started();
    IKImageItem item;
    item.setFileName(QStringLiteral("a.mp4"));
    d.ShowVideoViewWithItem(item);
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("mediaFileDimensionlab"))->text(),
              QStringLiteral("File Dimensions:"));
    item.setFilePixWidth(1920);
    item.setFilepixHeigh(1080);
    d.ShowVideoViewWithItem(item);
    EXPECT_EQ(d.ui().labelOutlets.value(QStringLiteral("mediaFileDimensionlab"))->text(),
              QStringLiteral("File Dimensions: 1920 x 1080"));
}

// The item holds each coordinate as a positive number with its sign kept apart as "-", and the
// pane has to join the two. So 33.0458 with "-" becomes the text "-33.045800" and a pin at
// -33.0458. In the map's points x is the latitude and y the longitude.
TEST_F(MediaTableTest, SouthernAndWesternPositionsShowNegativeWithThePinThere) {
    AppDelegate &d = started();
    IKImageItem item;
    item.setFilePath(QStringLiteral("/media/santiago.mp4"));
    item.setFilelatitude(33.0458);
    item.setLatitudeFormat(QStringLiteral("-"));
    item.setFilelongtitude(71.6197);
    item.setLongtitudeFormat(QStringLiteral("-"));
    d.ui().mainWindow->show();
    d.ShowVideoViewWithItem(item);
    EXPECT_EQ(d.ui().fieldOutlets.value(QStringLiteral("mediaLatitude"))->text(),
              QStringLiteral("-33.045800"));
    EXPECT_EQ(d.ui().fieldOutlets.value(QStringLiteral("mediaLongtitude"))->text(),
              QStringLiteral("-71.619700"));
    EXPECT_TRUE(d.ui().fieldOutlets.value(QStringLiteral("mediaAatitude"))->text().isEmpty());
    EXPECT_TRUE(d.ui().mediaMapView->isVisible());
    ASSERT_EQ(d.ui().mediaMapView->pins().size(), 1);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->pins()[0].x(), -33.0458);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->pins()[0].y(), -71.6197);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->span().width(), 0.1255);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->span().height(), 0.234);
}

// An edit belongs to the item on show. Typing fills the edit state and raises its flag; showing
// second.mp4 must clear both the flag and the field, or "New" could be saved into the wrong item.
TEST_F(MediaTableTest, TypingATitleSetsTheFlagAndShowingAnotherItemClearsIt) {
    AppDelegate &d = started();
    IKImageItem first;
    first.setFileName(QStringLiteral("first.mp4"));
    d.ShowVideoViewWithItem(first);
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle")),
                     QStringLiteral("New"));
    EXPECT_TRUE(d.mediaPane().editState().basicInfoChange);
    EXPECT_EQ(d.mediaPane().editState().video.title, QStringLiteral("New"));
    IKImageItem second;
    second.setFileName(QStringLiteral("second.mp4"));
    d.ShowVideoViewWithItem(second);
    EXPECT_FALSE(d.mediaPane().editState().basicInfoChange);
    EXPECT_TRUE(d.ui().fieldOutlets.value(QStringLiteral("mediaTitle"))->text().isEmpty());
}

// Keys arrive one at a time, so the pane passes through unfinished input: a longitude without a
// latitude, then "4", "48" and "48." before "48.85". Exactly one pin at the end shows that these
// steps leave no extra pins behind.
TEST_F(MediaTableTest, TypingAPositionShowsTheMapWithItsPin) {
    AppDelegate &d = started();
    d.ui().mainWindow->show();
    // The item is a temporary that is gone after this statement, so what follows works on the
    // pane's own fields and edit state.
    d.ShowVideoViewWithItem(IKImageItem());
    // A video without a position shows the world to click on, without a pin.
    EXPECT_TRUE(d.ui().mediaMapView->isVisible());
    EXPECT_TRUE(d.ui().mediaMapView->pins().isEmpty());
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("mediaLongtitude")),
                     QStringLiteral("2.35"));
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("mediaLatitude")),
                     QStringLiteral("48.85"));
    EXPECT_TRUE(d.mediaPane().editState().gpsInfoChange);
    EXPECT_TRUE(d.ui().mediaMapView->isVisible());
    ASSERT_EQ(d.ui().mediaMapView->pins().size(), 1);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->pins()[0].x(), 48.85);
    EXPECT_DOUBLE_EQ(d.ui().mediaMapView->pins()[0].y(), 2.35);
}

// Tells a drag from a click on the same map. Both begin with a press at the same point, and only
// the click may set the position and raise the GPS flag.
TEST_F(MediaTableTest, AClickOnTheVideoMapTypesThePositionIntoThePane) {
    AppDelegate &d = started();
    d.ui().mainWindow->show();
    d.ShowVideoViewWithItem(IKImageItem());
    MapView *map = d.ui().mediaMapView;
    ASSERT_TRUE(map->isVisible());
    // A quarter across and a third down is away from the middle, so the position found there
    // differs from the map's centre and the two can't be mistaken for each other.
    const QPoint at(map->width() / 4, map->height() / 3);
    const QPointF expected = map->positionAt(at);
    // A drag pans the map and sets nothing; a click sets the position.
    const QPointF centre = map->center();
    // Press, move and release are sent one by one because the release has to come 40 pixels from
    // the press, which is what makes this a drag.
    QTest::mousePress(map, Qt::LeftButton, {}, at);
    QTest::mouseMove(map, at + QPoint(40, 0));
    QTest::mouseRelease(map, Qt::LeftButton, {}, at + QPoint(40, 0));
    EXPECT_NE(map->center(), centre);
    EXPECT_FALSE(d.mediaPane().editState().gpsInfoChange);
    // The pan moved the map under the pointer, so the same pixel now stands for another position
    // and has to be looked up again before the click.
    const QPointF expectedAfterPan = map->positionAt(at);
    QTest::mouseClick(map, Qt::LeftButton, {}, at);
    EXPECT_TRUE(d.mediaPane().editState().gpsInfoChange);
    // The fields hold the position as text with limited decimals, so it is compared within 0.00001
    // degrees and not exactly.
    EXPECT_NEAR(d.ui().fieldOutlets.value(QStringLiteral("mediaLatitude"))->text().toDouble(),
                expectedAfterPan.x(), 1e-5);
    EXPECT_NEAR(d.ui().fieldOutlets.value(QStringLiteral("mediaLongtitude"))->text().toDouble(),
                expectedAfterPan.y(), 1e-5);
    ASSERT_EQ(map->pins().size(), 1);
    EXPECT_NE(expected, expectedAfterPan);
}

// The picture for a row falls back to the system's icon for the file when the item has no image.
// The file is really created, as the icon provider is asked about a path on disk, and its content
// is no picture. Once an image of 40 by 20 is set, the result must fit 16 by 16.
TEST_F(MediaTableTest, RowWithoutThumbnailShowsTheFileIcon) {
    const QString path = dir.filePath(QStringLiteral("clip.mov"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    IKImageItem item;
    item.setFilePath(path);
    QFileIconProvider icons;
    EXPECT_EQ(MediaTableModel::pictureFor(item).pixmap(16).toImage(),
              icons.icon(QFileInfo(path)).pixmap(16).toImage());
    QImage art(40, 20, QImage::Format_RGB32);
    art.fill(Qt::green);
    item.setFileImage(art);
    const QSize shown = MediaTableModel::pictureFor(item).availableSizes().value(0);
    EXPECT_LE(shown.width(), 16);
    EXPECT_LE(shown.height(), 16);
}

// Three cells from two rows are dragged, named out of order and with row 1 twice. The result must
// hold one URL for each row, in row order: one.mp4 and then two.mp3.
TEST_F(MediaTableTest, RowsDragOutAsFileUrls) {
    AppDelegate &d = started();
    fill(d, {record("one.mp4"), record("two.mp3")});
    // mimeData() hands a new object to its caller, so the test takes ownership of it here.
    std::unique_ptr<QMimeData> data(d.mediaTableModel()->mimeData(
        {d.mediaTableModel()->index(1, 0), d.mediaTableModel()->index(0, 3),
         d.mediaTableModel()->index(1, 2)}));
    ASSERT_TRUE(data->hasUrls());
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile("/media/one.mp4"),
                                         QUrl::fromLocalFile("/media/two.mp3")}));
}

// Uses start() and not started(), because this test needs players to be made. Neither .mp3 exists
// on disk; what matters is that the first player is no longer playing once the second item is
// shown and that another one is current.
TEST_F(MediaTableTest, ShowingASecondItemStopsTheFirstPlayer) {
    AppDelegate &d = start();
    IKImageItem first;
    first.setFilePath(dir.filePath(QStringLiteral("first.mp3")));
    d.ShowAudioViewWithItem(first);
    // A QPointer turns null when its object is deleted, so the test can check that the first
    // player still exists before it asks for its state.
    QPointer<QMediaPlayer> player = d.currentPlayer();
    ASSERT_TRUE(player);
    player->play();
    IKImageItem second;
    second.setFilePath(dir.filePath(QStringLiteral("second.mp3")));
    d.ShowAudioViewWithItem(second);
    ASSERT_TRUE(player);
    EXPECT_NE(player->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_NE(d.currentPlayer(), player.data());
}

// Rows 0 and 2 are selected with row 1 left out between them, so the test shows both that several
// records take the picture and that an unselected neighbour does not. The shared pointers kept
// here let it read the records directly.
TEST_F(MediaTableTest, PictureDroppedOnTheArtworkViewBecomesTheSelectedRecordsArtwork) {
    AppDelegate &d = started();
    const QString picture = dir.filePath(QStringLiteral("cover.png"));
    QImage cover(12, 12, QImage::Format_RGB32);
    cover.fill(Qt::magenta);
    ASSERT_TRUE(cover.save(picture));
    auto first = record("one.mp4"), second = record("two.mp4"), third = record("three.mp4");
    fill(d, {first, second, third});
    d.ui().dragtableView->selectRow(0);
    // Adds row 2 to the selection. A second selectRow(2) could replace row 0 instead of joining
    // it.
    d.ui().dragtableView->selectionModel()->select(
        d.mediaTableModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Imitates a finished drop without any drag events: the view first holds the path of the
    // dropped file, then the notification is posted with that view as its object. The path has to
    // be set first, for the handler to find it.
    d.ui().mediaImageView->DragFilePath = picture;
    NotificationCenter::defaultCenter().post(QStringLiteral("NSDragOperationImageViewNote"),
                                             d.ui().mediaImageView);
    EXPECT_EQ(first->fileImage().size(), QSize(12, 12));
    EXPECT_TRUE(second->fileImage().isNull());
    EXPECT_EQ(third->fileImagePath(), picture);
}

TEST_F(MediaTableTest, ProcessingWithoutSelectionShowsTheNoSelectionAlert) {
    AppDelegate &d = started();
    fill(d, {record("one.mp4")});
    // Filling the list may leave a row selected, so the empty selection this test is about is made
    // explicitly.
    d.ui().dragtableView->clearSelection();
    d.runCommand(QStringLiteral("CompressSelectedMediaFileAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, QStringLiteral("No Item has been selected"));
    EXPECT_EQ(alerts[0].defaultButton, QStringLiteral(" Ok "));
    EXPECT_EQ(alerts[0].informative, QStringLiteral("Please select at least one item to process."));
}

namespace {

// A short silent PCM WAV file, written by hand.
void writeWav(const QString &path) {
    // One byte per sample at 8000 samples a second makes this one second of sound.
    QByteArray samples(8000, '\0');
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian numbers unless told otherwise, while the numbers in a RIFF
    // file are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // Tags go out through writeRawData because operator<< for a C string would put a length in
    // front of the text and break the header.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, so 8000 samples give 8036.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: a format chunk of 16 bytes, PCM, one channel, 8000 samples a second, 8000 bytes a
    // second, 1 byte per frame and 8 bits per sample. The byte rate and frame size follow from the
    // others, so they must change along with them.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The folder holds one sound at the top, one in a subfolder and a text file. Both sounds must be
// listed, which shows that the walk goes down into folders, and notes.txt must not.
TEST_F(MediaTableTest, ImportedFolderFillsTheTableAndHidesTheHint) {
    AppDelegate &d = started();
    d.ui().mainWindow->show();
    const QString folder = dir.filePath(QStringLiteral("Sounds"));
    QDir().mkpath(folder + QStringLiteral("/Deeper"));
    writeWav(folder + QStringLiteral("/one.wav"));
    writeWav(folder + QStringLiteral("/Deeper/two.wav"));
    // Opening the temporary QFile for writing creates an empty file, and its destructor closes it
    // at the end of the statement.
    QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(d.ui().leftTipView->isVisible());
    d.importPaths({folder});
    // The order matters: the imports have to finish before the list has its final size, and that
    // size is what waitForTable compares the rows with.
    d.mediaList().waitForImports();
    waitForTable(d);
    QStringList names = rowsOf(d);
    names.sort();
    EXPECT_EQ(names, (QStringList{"one.wav", "two.wav"}));
    EXPECT_TRUE(d.bImportLocalFolder());
    EXPECT_FALSE(d.ui().leftTipView->isVisible());
}

// Follows a save from the press of the button to the file on disk. The storage location is put
// into the store before the controller starts, and the source lies outside it, so a file at
// out/tone.wav can only be a new copy.
TEST_F(MediaTableTest, SavePressWritesTheEditedTitleIntoACopyInTheStorageLocation) {
    store->setValue(QStringLiteral("storagePath"), dir.filePath(QStringLiteral("out")));
    AppDelegate &d = started();
    d.ui().mainWindow->show();
    const QString source = dir.filePath(QStringLiteral("tone.wav"));
    writeWav(source);
    d.importPaths({source});
    d.mediaList().waitForImports();
    waitForTable(d);
    ASSERT_EQ(d.mediaTableModel()->rowCount(), 1);
    d.ui().dragtableView->selectRow(0);
    ASSERT_TRUE(d.ui().audioContentView->isVisible());
    QTest::keyClicks(d.ui().fieldOutlets.value(QStringLiteral("titlelab")),
                     QStringLiteral("Morning"));
    QTest::mouseClick(d.ui().SaveMediaChangesBtn, Qt::LeftButton);
    const QString output = dir.filePath(QStringLiteral("out/tone.wav"));
    // Polls for up to 10 seconds, so the save may finish after the click has returned. On failure
    // the status line and the number of selected rows are printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(output); }, 10000))
        << d.ui().statuslab->text().toStdString() << " rows " << d.selectedRows().size();
    EXPECT_EQ(d.ui().SaveMediaChangesBtn->imageName(), QStringLiteral("extractmetanom.png"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return d.ui().statuslab->text().contains(QStringLiteral("Saved tone.wav to")); },
        10000))
        << d.ui().statuslab->text().toStdString();
}

// A folder arrives in name order whatever order the walk found it in, and the new rows are
// scrolled to; the header's menu shows the optional columns, and the choice is kept.
TEST_F(MediaTableTest, AnImportIsListedByNameAndTheHeaderMenuAddsColumns) {
    // The 40 earlier rows take indexes 0 to 39, so the first imported row is row 40. They are more
    // than the window's height of 620 can show, so that row comes into view only if the table
    // scrolls.
    AppDelegate &d = started();
    d.ui().mainWindow->resize(1000, 620);
    d.ui().mainWindow->show();
    std::vector<IKImageItemPtr> earlier;
    for (int i = 0; i < 40; ++i)
        earlier.push_back(record(QStringLiteral("aa %1.mp4").arg(i)));
    fill(d, QList<IKImageItemPtr>(earlier.begin(), earlier.end()));
    const QString folder = dir.filePath(QStringLiteral("Walk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"zz 07.wav", "zz part 10.wav", "zz 03.wav", "zz part 2.wav"})
        writeWav(folder + u'/' + QString::fromUtf8(name));
    d.importPaths({folder});
    d.mediaList().waitForImports();
    waitForTable(d);
    EXPECT_EQ(namesOf(d.mediaList()).mid(0, 3), (QStringList{"aa 0.mp4", "aa 1.mp4", "aa 2.mp4"}));
    // Numbers count by value here too, so "zz part 2" goes before "zz part 10", and the digits of
    // "zz 03" and "zz 07" go before the letters of "part".
    EXPECT_EQ(namesOf(d.mediaList()).mid(40),
              (QStringList{"zz 03.wav", "zz 07.wav", "zz part 2.wav", "zz part 10.wav"}));
    EXPECT_TRUE(d.ui().mediaHeader->sortArrowAscending());
    EXPECT_EQ(d.ui().dragtableView->textElideMode(), Qt::ElideMiddle);
    // The first new row is in view.
    QTest::qWait(50);
    const QRect firstNew = d.ui().dragtableView->visualRect(d.mediaTableModel()->index(40, 0));
    EXPECT_TRUE(d.ui().dragtableView->viewport()->rect().intersects(firstNew))
        << d.ui().dragtableView->verticalScrollBar()->value();

    QHeaderView *header = d.ui().dragtableView->horizontalHeader();
    // The column is used by its number below. The check against the header's name makes a change
    // in the column order fail here, and not later with a confusing result.
    const int title = 7;
    ASSERT_EQ(d.mediaTableModel()->headerData(title, Qt::Horizontal, Qt::UserRole).toString(),
              QStringLiteral("Title"));
    EXPECT_TRUE(header->isSectionHidden(title));
    // The event is sent to the header's viewport as a right click would be. The menu then reaches
    // the popMenu hook, which records it and returns, so the test can trigger its action without a
    // menu blocking the run.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(30, 8));
    QApplication::sendEvent(header->viewport(), &click);
    ASSERT_FALSE(menus.isEmpty());
    QAction *showTitle = menus.last().menu->findChild<QAction *>(QStringLiteral("Title"));
    ASSERT_NE(showTitle, nullptr);
    EXPECT_NE(menus.last().menu->findChild<QAction *>(QStringLiteral("Folder")), nullptr);
    showTitle->trigger();
    EXPECT_FALSE(header->isSectionHidden(title));
    d.mediaList().at(0)->setFileTitle(QStringLiteral("Dawn"));
    // Setting the title on the item does not by itself update the table, so the model is synced at
    // once instead of waiting for the timer.
    d.mediaTableModel()->syncNow();
    EXPECT_EQ(d.mediaTableModel()->index(0, title).data().toString(), QStringLiteral("Dawn"));

    // start() destroys the first controller, so d, header and showTitle must not be used after
    // this. The new one shares nothing with it but the store and the workspace, so the visible
    // column shows that the choice was kept there.
    AppDelegate &again = start();
    EXPECT_FALSE(again.ui().dragtableView->horizontalHeader()->isSectionHidden(title));
}

// The table and the pane read a length as a clock and a date in one form.
TEST_F(MediaTableTest, LengthsReadAsAClockAndDatesInOneForm) {
    // The length is 3723 seconds, which is 1 x 3600 + 2 x 60 + 3 and so reads "1:02:03". The
    // item's own strings are given in other forms, "1h:2m:3s" and a date with colons, so the test
    // would notice if they were shown as they stand.
    AppDelegate &d = started();
    auto song = record("song.mp3");
    song->setFileduration(3723);
    song->setFileduratStr(QStringLiteral("1h:2m:3s"));
    const QDateTime created(QDate(2024, 3, 5), QTime(14, 7, 9));
    song->setFileCreateDate(created);
    song->setFileCreateDateStr(QStringLiteral("2024:03:05 14:07:09"));
    // The modified date gets no string of its own, so its label has to be formed from the date
    // value: one day after March 5 gives 2024-03-06.
    song->setFileModifyDate(created.addDays(1));
    fill(d, {song});
    d.ui().mainWindow->show();
    d.ui().dragtableView->selectRow(0);
    EXPECT_EQ(d.mediaTableModel()->index(0, 2).data().toString(), QStringLiteral("1:02:03"));
    EXPECT_EQ(d.mediaTableModel()->index(0, 6).data().toString(),
              QStringLiteral("2024-03-05 14:07:09"));
    const auto label = [&](const char *outlet) {
        return d.ui().labelOutlets.value(QString::fromLatin1(outlet))->text();
    };
    EXPECT_EQ(label("audioDurationlab"), QStringLiteral("Duration: 1:02:03"));
    EXPECT_EQ(label("audioCreateDatelab"), QStringLiteral("Created Date: 2024-03-05 14:07:09"));
    EXPECT_EQ(label("audioMoidfyDatelab"), QStringLiteral("Modified Date: 2024-03-06 14:07:09"));
}
