// The custom controls: drop targets judged by the first file, the picture set, the movable
// text field.
#include "platform/NotificationCenter.h"
#include "ui/DraggableTextField.h"
#include "ui/DropRules.h"
#include "ui/DropTargets.h"
#include "ui/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the data of a file drag, with the URLs in the order given; that order matters because
// drops are judged by the first file. Drag and drop events keep only a plain pointer to the data,
// so the caller must hold the result for as long as the event is used.
std::unique_ptr<QMimeData> filesDrag(const QStringList &paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Each test gets its own temporary folder with one sample of each kind the drop rules tell apart:
// a folder, a picture, a text, a video and a sound file. The folder is removed with the fixture.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("clips"));
        // A real picture, because the image and artwork tests load it and check the result.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(path("photo.png"));
        // These files stay empty. The tests still expect clip.mov and song.mp3 to be accepted, so
        // the rules can't depend on readable media content.
        for (const char *name : {"notes.txt", "clip.mov", "song.mp3"}) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// Drops are handed to the controls' own handlers: a drop event sent without a drag in
// progress is not delivered by the application.
struct TableProbe : PRDragTableView {
    using PRDragTableView::dropEvent;
};
struct ArtworkProbe : PRArtworkImageView {
    using PRArtworkImageView::dropEvent;
};
struct DragButtonProbe : PRDragButton {
    using PRDragButton::dropEvent;
};

} // namespace

// The first two rows hold the same two entries in opposite order and expect opposite answers, so a
// rule that looked at any file, or at all of them, would fail one of them.
TEST_F(ControlsTest, MediaTableJudgesADropByItsFirstFile) {
    PRDragTableView table;
    table.setFirstFileRule(&DropRules::isMediaFileOrFolder);
    struct Case {
        QStringList files;
        bool accepted;
    };
    const Case cases[] = {
        {{path("clips"), path("notes.txt")}, true},
        {{path("notes.txt"), path("clips")}, false},
        {{path("song.mp3")}, true},
        {{path("clip.mov"), path("notes.txt")}, true},
        {{path("photo.png")}, false},
    };
    // The temporary drag data lives until the end of the whole comparison, so the pointer passed
    // to acceptsDrag is valid throughout the call.
    for (const Case &c : cases)
        EXPECT_EQ(table.acceptsDrag(filesDrag(c.files).get()), c.accepted)
            << c.files.join(' ').toStdString();

    // The table's own rule, as the controls always had it: videos only.
    PRDragTableView plain;
    EXPECT_TRUE(plain.acceptsDrag(filesDrag({path("clip.mov")}).get()));
    // The same song.mp3 passes under the media rule above, so the refusal here comes from the
    // table's default rule.
    EXPECT_FALSE(plain.acceptsDrag(filesDrag({path("song.mp3")}).get()));
}

// The first file decides whether the drop is taken, but it doesn't filter the rest: notes.txt is
// no media file and still counts among the three URLs kept.
TEST_F(ControlsTest, TableDropKeepsEveryUrlAndPostsTheMediaNote) {
    TableProbe table;
    table.setFirstFileRule(&DropRules::isMediaFileOrFolder);
    QObject observer;
    int notes = 0;
    NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NSDragOperationMediaNote"),
        [&](const Notification &n) { notes += n.object == &table; });
    auto data = filesDrag({path("clip.mov"), path("notes.txt"), path("song.mp3")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    table.dropEvent(&drop);
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(table.geturlArray().size(), 3);
}

// Accepting a drag and previewing it are separate results: the movie gives neither, while the
// picture is previewed although its drag is refused and no URL is kept.
TEST_F(ControlsTest, ImageViewPreviewsADraggedPictureAndTakesNoDrop) {
    PRDragImageView view;
    view.resize(64, 64);
    // The movie goes first, while the view is still empty; after the picture, a null pixmap could
    // no longer be expected.
    auto movie = filesDrag({path("clip.mov")});
    QDragEnterEvent overMovie(QPoint(5, 5), Qt::CopyAction, movie.get(), Qt::LeftButton,
                              Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &overMovie);
    EXPECT_FALSE(overMovie.isAccepted());
    EXPECT_TRUE(view.pixmap().isNull());

    auto png = filesDrag({path("photo.png")});
    QDragEnterEvent overPicture(QPoint(5, 5), Qt::CopyAction, png.get(), Qt::LeftButton,
                                Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &overPicture);
    EXPECT_FALSE(overPicture.isAccepted());
    EXPECT_FALSE(view.pixmap().isNull());
    EXPECT_EQ(view.shownPicturePath(), path("photo.png"));
    EXPECT_TRUE(view.geturlArray().isEmpty());
}

// Follows the view from its placeholder to a dropped picture. The refused text drag comes first
// and must not stand in the way of the drop after it.
TEST_F(ControlsTest, ArtworkViewTakesADroppedPictureAndPostsTheImageViewNote) {
    ArtworkProbe view;
    EXPECT_TRUE(view.showsPlaceholder());
    QObject observer;
    int notes = 0;
    NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("NSDragOperationImageViewNote"),
        [&](const Notification &n) { notes += n.object == &view; });
    auto text = filesDrag({path("notes.txt")});
    QDragEnterEvent overText(QPoint(5, 5), Qt::CopyAction, text.get(), Qt::LeftButton,
                             Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &overText);
    EXPECT_FALSE(overText.isAccepted());

    auto png = filesDrag({path("photo.png")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, png.get(), Qt::LeftButton, Qt::NoModifier);
    // No drag enter for the picture comes before this call, so the handler has to load the file
    // from the drop's own data.
    view.dropEvent(&drop);
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(view.showsPlaceholder());
    // 8 by 8 is the size of the picture SetUp saved, so the file's content was really read.
    EXPECT_EQ(view.picture().size(), QSize(8, 8));
    EXPECT_EQ(view.DragFilePath, path("photo.png"));
}

// Here the picture travels as encoded bytes in the drag data, with no file or URL behind it.
TEST_F(ControlsTest, DragButtonTakesPngDataOnADrop) {
    DragButtonProbe button;
    // Width and height differ, so swapping them would show in the size check below.
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    {
        // The inner block ends the buffer's life before the bytes are used, so the array is
        // complete and no longer being written when it goes into the drag data.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    QMimeData data;
    data.setData(QStringLiteral("image/png"), png);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    button.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(button.image().size(), QSize(4, 3));

    // Plain text carries neither a picture nor a file, so the same button must leave this drop
    // unaccepted.
    QMimeData other;
    other.setText(QStringLiteral("words"));
    QDropEvent refused(QPointF(2, 2), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    button.dropEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
}

// A missing picture would otherwise show only as an empty spot in the window. The list includes
// artworkimage, which has no file suffix, so the lookup must work for such names too.
TEST_F(ControlsTest, EveryPictureTheWindowNamesIsInTheSet) {
    const char *const names[] = {
        "mainwindow.png",        "bottomwindow.png",   "bgroud.png",
        "editimageview.png",     "blackground.png",    "windowtopbanner.png",
        "mainBottomImage.png",   "Close_Nom.png",      "Close_Down.png",
        "Min_Nom.png",           "Resize_Nom.png",     "titlebarred.png",
        "titlebarreddown.png",   "titlebaryellow.png", "titlebargreen.png",
        "opendevice.png",        "delete.png",         "downloadphoto.png",
        "importphototoedit.png", "editphotometa.png",  "deletemetadata.png",
        "extractmetadown.png",   "extractmetanom.png", "cameraphotodown.png",
        "cameraphotonom.png",    "localphotodown.png", "localphotonom.png",
        "backdown.png",          "backnom.png",        "templatedown.png",
        "templatenom.png",       "applydown.png",      "applynom.png",
        "editdown.png",          "editnom.png",        "editexifnom.png",
        "savechanges.png",       "renamebtn.png",      "compressbtn.png",
        "convertbtn.png",        "watermarkbtn.png",   "extractbtn.png",
        "editbtn.png",           "quickactdown.png",   "quickactnom.png",
        "savechangedown.png",    "savechangenom.png",  "artworkimage",
    };
    for (const char *name : names) {
        const QPixmap picture = Pictures::named(QString::fromLatin1(name));
        EXPECT_FALSE(picture.isNull()) << name;
    }
    // Shows that an unknown name gives a null pixmap; without that the loop above would prove
    // nothing.
    EXPECT_TRUE(Pictures::named(QStringLiteral("no-such-picture.png")).isNull());
}

// The field must follow the pointer by the distance moved since the press, not jump so that its
// corner lands under the pointer.
TEST_F(ControlsTest, DraggableFieldMovesByThePointerMovement) {
    QWidget window;
    window.resize(300, 200);
    DraggableTextField field(&window);
    field.setGeometry(10, 10, 80, 24);
    window.show();
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The pointer goes 15 right and 5 down of the press.
    const QPointF to = field.mapToGlobal(QPointF(5, 5)) + QPointF(15, 5);
    // The local position is the press point plus the movement, (5 + 15, 5 + 5). A move changes no
    // button itself, hence NoButton, while the held left button is given as the current state.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&field, &move);
    // The start at (10, 10) plus the movement (15, 5) gives (25, 15).
    EXPECT_EQ(field.pos(), QPoint(25, 15));
}
