// The press and hover handlers of the picture buttons.
#include "tests/gui/GuiFixture.h"

#include "platform/NotificationCenter.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QMenu>
#include <QTest>

namespace {

// Sends the notification straight to the handlers, without a mouse event, so the window need not
// be shown. Callers check the outcome on the next line, so they rely on the handlers having
// finished when this returns.
void post(const char *name, QObject *object) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), object);
}

} // namespace

using ButtonHandlersTest = GuiFixture;

// Goes the whole way from a real mouse press to the menu, where the table tests below post the
// notification themselves. The popMenu hook only records, so the press returns at once and the
// picture can be compared during and after the menu.
TEST_F(ButtonHandlersTest, CompressButtonShowsItsPictureDuringAndAfterItsMenu) {
    AppDelegate &d = start();
    d.mainWindow->show();
    // Must be set before the press: the hook looks these object names up at the moment the menu
    // pops. A name it can't find is left out, which would make the recorded list shorter than
    // expected.
    watchedButtons = {QStringLiteral("videoCompressBtn")};
    // Starts from a picture the handler never sets, so finding compressbtn.png later proves that
    // the press changed it.
    d.videoCompressBtn->setImageNamed(QStringLiteral("somethingelse.png"));
    QTest::mousePress(d.videoCompressBtn, Qt::LeftButton);
    // Stops the test here if no menu was recorded, since the lines below index menus[0].
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].menu, d.videoCompressMenu);
    EXPECT_EQ(menus[0].pictures, QStringList{QStringLiteral("compressbtn.png")});
    EXPECT_EQ(d.videoCompressBtn->imageName(), QStringLiteral("compressbtn.png"));
    // Under the button's lower-left corner, 4 points lower.
    EXPECT_EQ(menus[0].at,
              d.videoCompressBtn->mapToGlobal(QPoint(0, d.videoCompressBtn->height())) +
                  QPoint(0, 4));
}

// Both EXIF buttons are watched, so a handler that changed the neighbour's picture even briefly,
// while the menu was up, would show in the recorded list and not just in the final state.
TEST_F(ButtonHandlersTest, RemoveExifPressLeavesTheViewExifPictureAlone) {
    AppDelegate &d = start();
    d.viewExifBtn->setImageNamed(QStringLiteral("editphotometa.png"));
    watchedButtons = {QStringLiteral("viewExifBtn"), QStringLiteral("removeExifBtn")};
    post("MybuttonMouseDown", d.removeExifBtn);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].menu, d.removeExifMenu);
    // The pictures come in the order of watchedButtons: first the untouched view button, then the
    // pressed one.
    EXPECT_EQ(menus[0].pictures, (QStringList{QStringLiteral("editphotometa.png"),
                                              QStringLiteral("deletemetadata.png")}));
    EXPECT_EQ(d.viewExifBtn->imageName(), QStringLiteral("editphotometa.png"));
    // The EXIF menus open one button height lower.
    EXPECT_EQ(menus[0].at, d.removeExifBtn->mapToGlobal(QPoint(0, d.removeExifBtn->height())) +
                               QPoint(0, d.removeExifBtn->height()));
}

// The offset is added to the button's lower-left corner in global coordinates. For a 30 high
// button at (100, 200) the corner is (100, 230), so videoEditBtn, the one row also shifted right,
// expects (104, 234). editMetaDataLocalBtn and viewExifBtn share one menu and differ only in the
// button it hangs from.
TEST_F(ButtonHandlersTest, EveryMenuButtonPopsItsMenuWhereTabled) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        QMenu *menu;
        QPoint offset;
    };
    // Built after start() because the rows copy the controller's pointers and read live button
    // heights for the EXIF offsets.
    const Case cases[] = {
        {d.videoConvertBtn, d.VideoConvertMenu, {0, 4}},
        {d.videoWaterMarkBtn, d.videoWaterMarkMenu, {0, 4}},
        {d.videoExtractBtn, d.videoExtractMenu, {0, 4}},
        {d.videoEditBtn, d.videoEditMenu, {4, 4}},
        {d.importPhotobtn, d.importPhotoMenu, {0, 4}},
        {d.extractMetaBtn, d.extractMetaMenu, {0, 4}},
        {d.convertAndCompressBtn, d.convertAndCompressMenu, {0, 4}},
        {d.importandExportBtn, d.importandExportMenu, {0, 4}},
        {d.changePhotoDateBtn, d.changePhotoDateMenu, {0, 4}},
        {d.changeMutiPhotoDateBtn, d.changeMutiPhotoDateMenu, {0, 4}},
        {d.editMetaDataLocalBtn, d.editExifMenu, {0, d.editMetaDataLocalBtn->height()}},
        {d.viewExifBtn, d.editExifMenu, {0, d.viewExifBtn->height()}},
        {d.remoMetaDataLocalBtn, d.removeExifMenu, {0, d.remoMetaDataLocalBtn->height()}},
    };
    for (const Case &c : cases) {
        // Without this the records would pile up, and both the size check and menus[0] would refer
        // to earlier rows.
        menus.clear();
        post("MybuttonMouseDown", c.button);
        // A failure here ends the whole test, not just this row; the object name tells which
        // button it was.
        ASSERT_EQ(menus.size(), 1) << c.button->objectName().toStdString();
        EXPECT_EQ(menus[0].menu, c.menu) << c.button->objectName().toStdString();
        EXPECT_EQ(menus[0].at, c.button->mapToGlobal(QPoint(0, c.button->height())) + c.offset)
            << c.button->objectName().toStdString();
    }
}

// The command callback reads the button's picture while the command runs, which gives `during`;
// `after` is read once the post has returned. Rows with the same name twice expect the picture to
// stay as the press set it.
TEST_F(ButtonHandlersTest, CommandButtonsRunTheirCommandBetweenTheirPictures) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        const char *command;
        const char *during;
        const char *after;
    };
    const Case cases[] = {
        {d.SaveMediaChangesBtn, "SaveMeidaFileChangesAction", "extractmetadown.png",
         "extractmetanom.png"},
        {d.starteditBtn, "StartEditViewAction", "editdown.png", "editnom.png"},
        {d.editBackBtn, "HideEditViewAction", "backdown.png", "backdown.png"},
        {d.videoRenameBtn, "ShowRenameWindowAction", "renamebtn.png", "renamebtn.png"},
        {d.deletePhotoBtn, "DeletePhotoAction", "delete.png", "delete.png"},
        {d.writeXmpBtn, "BatchWriteXMPFileToVideoAction", "savechangenom.png", "savechangenom.png"},
        {d.CancelXmpBtn, "CanelXMPMetadataToPhotosAction", "quickactnom.png", "quickactnom.png"},
        {d.downloadPhotoBtn, "DownloadPhotoAction", "downloadphoto.png", "downloadphoto.png"},
        {d.importEditPhotoBtn, "DownloadImportEditePhotoAction", "importphototoedit.png",
         "importphototoedit.png"},
        {d.editTemplateBtn, "ExportTemplateDataToPlist", "templatedown.png", "templatedown.png"},
        {d.editApplyBtn, "ClickApplyChangeAction", "applydown.png", "applydown.png"},
        {d.localeditexifBtn, "StartEditViewAction", "editexifnom.png", "editexifnom.png"},
        {d.addImgWaterMarkBtn, "OpenPhototoAddWaterMarkAction", "extractmetanom.png",
         "extractmetanom.png"},
    };
    for (const Case &c : cases) {
        // A new list for each row. The callback refers to this list and to the row, so it may run
        // only while this round lasts. StartEditViewAction occurs in two rows, and the later
        // registration has to be the one that runs for localeditexifBtn.
        QStringList seen;
        d.registerCommand(QString::fromLatin1(c.command),
                          [&](QAction *) { seen << c.button->imageName(); });
        post("MybuttonMouseDown", c.button);
        // Comparing the whole list also checks that the command ran exactly once: no run leaves it
        // empty, two runs leave two entries.
        EXPECT_EQ(seen, QStringList{QString::fromLatin1(c.during)}) << c.command;
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.after)) << c.command;
    }
}

// Each press must set both source pictures, the pressed one to its down picture and the other to
// its nom picture. Pressing camera and then local checks the switch in both directions.
TEST_F(ButtonHandlersTest, SourceSwitchSetsBothPicturesAndOpenDeviceEnablesThePhotoButtons) {
    AppDelegate &d = start();
    post("MybuttonMouseDown", d.cameraphotoBtn);
    EXPECT_EQ(d.cameraphotoBtn->imageName(), QStringLiteral("cameraphotodown.png"));
    EXPECT_EQ(d.localphotoBtn->imageName(), QStringLiteral("localphotonom.png"));
    post("MybuttonMouseDown", d.localphotoBtn);
    EXPECT_EQ(d.localphotoBtn->imageName(), QStringLiteral("localphotodown.png"));
    EXPECT_EQ(d.cameraphotoBtn->imageName(), QStringLiteral("cameraphotonom.png"));

    bool opened = false;
    // This command does nothing but set a flag, so it does not itself enable the photo buttons
    // checked below.
    d.registerCommand(QStringLiteral("OpenDeviceAction"), [&](QAction *) { opened = true; });
    post("MybuttonMouseDown", d.opendeviceBtn);
    EXPECT_TRUE(opened);
    for (PRButton *b : {d.deletePhotoBtn, d.downloadPhotoBtn, d.viewExifBtn, d.removeExifBtn})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// Hover and press pictures are separate tables: SaveMediaChangesBtn hovers with the savechange
// pair but is pressed with the extractmeta pair, and editBackBtn returns to backnom.png on exit
// though a press leaves it at backdown.png.
TEST_F(ButtonHandlersTest, HoverPicturesFollowTheirTable) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        const char *entered;
        const char *exited;
    };
    const Case cases[] = {
        {d.editBackBtn, "backdown.png", "backnom.png"},
        {d.editTemplateBtn, "templatedown.png", "templatenom.png"},
        {d.editApplyBtn, "applydown.png", "applynom.png"},
        {d.starteditBtn, "editdown.png", "editnom.png"},
        {d.remoMetaDataLocalBtn, "quickactdown.png", "quickactnom.png"},
        {d.SaveMediaChangesBtn, "savechangedown.png", "savechangenom.png"},
        {d.extractMetaBtn, "extractmetadown.png", "extractmetanom.png"},
        {d.convertAndCompressBtn, "extractmetadown.png", "extractmetanom.png"},
    };
    // The two names differ in every row, so the second check can't pass on a picture left over
    // from the enter.
    for (const Case &c : cases) {
        post("PRbuttonMouseEntered", c.button);
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.entered));
        post("PRbuttonMouseExited", c.button);
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.exited));
    }
    // A button without a hover picture must keep whatever it shows, so its current picture is
    // compared instead of a fixed name.
    const QString kept = d.videoCompressBtn->imageName();
    post("PRbuttonMouseEntered", d.videoCompressBtn);
    EXPECT_EQ(d.videoCompressBtn->imageName(), kept);
}

TEST_F(ButtonHandlersTest, PictureButtonPostsItsNotificationsWithItselfAsObject) {
    AppDelegate &d = start();
    QStringList seen;
    QObject observer;
    for (const char *name : {"MybuttonMouseDown", "PRbuttonMouseEntered", "PRbuttonMouseExited"})
        NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(name),
                                                        [&](const Notification &n) {
                                                            // Other buttons may post the same names; only those
                                                            // carrying this button as their object count.
                                                            if (n.object == d.videoRenameBtn)
                                                                seen << n.name;
                                                        });
    // Enter and leave are sent directly to the button, so the result doesn't depend on where the
    // pointer really is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(d.videoRenameBtn, &enter);
    QTest::mousePress(d.videoRenameBtn, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.videoRenameBtn, &leave);
    // The list holds names in order of arrival, so this checks the sequence as well as one post
    // per event.
    EXPECT_EQ(seen,
              (QStringList{"PRbuttonMouseEntered", "MybuttonMouseDown", "PRbuttonMouseExited"}));
}
