// The press and hover handlers of the picture buttons.
#include "tests/gui/GuiFixture.h"

#include "platform/NotificationCenter.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

// Posts straight to the shared centre as if the button had sent the notification, so a handler can
// be tested without a mouse event. The handler has finished when this returns, since the post
// comes from the main thread.
void post(const char *name, QObject *object) {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), object);
}

} // namespace

using ButtonHandlersTest = GuiFixture;

TEST_F(ButtonHandlersTest, CompressButtonShowsItsPictureDuringAndAfterItsMenu) {
    AppDelegate &d = start();
    d.ui().mainWindow->show();
    watchedButtons = {QStringLiteral("videoCompressBtn")};
    // Starts from a picture the button never has in these tables, so the picture found later must
    // have been set by the press.
    d.ui().videoCompressBtn->setImageNamed(QStringLiteral("somethingelse.png"));
    // A real mouse press, unlike post(), so it also covers the way from the widget to the
    // notification.
    QTest::mousePress(d.ui().videoCompressBtn, Qt::LeftButton);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].menu, d.ui().videoCompressMenu);
    // The picture is recorded while the menu is open; the next line reads it again once the press
    // has returned.
    EXPECT_EQ(menus[0].pictures, QStringList{QStringLiteral("compressbtn.png")});
    EXPECT_EQ(d.ui().videoCompressBtn->imageName(), QStringLiteral("compressbtn.png"));
    // Under the button's lower-left corner, 4 points lower.
    EXPECT_EQ(menus[0].at,
              d.ui().videoCompressBtn->mapToGlobal(QPoint(0, d.ui().videoCompressBtn->height())) +
                  QPoint(0, 4));
}

TEST_F(ButtonHandlersTest, RemoveExifPressLeavesTheViewExifPictureAlone) {
    AppDelegate &d = start();
    d.ui().viewExifBtn->setImageNamed(QStringLiteral("editphotometa.png"));
    // The pictures are compared in this order: first the button that must stay as it is, then the
    // one pressed.
    watchedButtons = {QStringLiteral("viewExifBtn"), QStringLiteral("removeExifBtn")};
    post("MybuttonMouseDown", d.ui().removeExifBtn);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0].menu, d.ui().removeExifMenu);
    EXPECT_EQ(menus[0].pictures, (QStringList{QStringLiteral("editphotometa.png"),
                                              QStringLiteral("deletemetadata.png")}));
    EXPECT_EQ(d.ui().viewExifBtn->imageName(), QStringLiteral("editphotometa.png"));
    // The EXIF menus open one button height lower.
    EXPECT_EQ(menus[0].at,
              d.ui().removeExifBtn->mapToGlobal(QPoint(0, d.ui().removeExifBtn->height())) +
                  QPoint(0, d.ui().removeExifBtn->height()));
}

TEST_F(ButtonHandlersTest, EveryMenuButtonPopsItsMenuWhereTabled) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        QMenu *menu;
        QPoint offset;
    };
    // Each offset is added to the global position of the button's lower-left corner. For a button
    // 30 high, {0, 4} puts the menu 34 below its top, while an offset of its own height puts it 60
    // below. Only videoEditBtn also moves its menu 4 to the right. The two buttons that edit EXIF
    // data share one menu, and so do the two that remove it.
    const Case cases[] = {
        {d.ui().videoConvertBtn, d.ui().VideoConvertMenu, {0, 4}},
        {d.ui().videoWaterMarkBtn, d.ui().videoWaterMarkMenu, {0, 4}},
        {d.ui().videoExtractBtn, d.ui().videoExtractMenu, {0, 4}},
        {d.ui().videoEditBtn, d.ui().videoEditMenu, {4, 4}},
        {d.ui().importPhotobtn, d.ui().importPhotoMenu, {0, 4}},
        {d.ui().extractMetaBtn, d.ui().extractMetaMenu, {0, 4}},
        {d.ui().convertAndCompressBtn, d.ui().convertAndCompressMenu, {0, 4}},
        {d.ui().importandExportBtn, d.ui().importandExportMenu, {0, 4}},
        {d.ui().changePhotoDateBtn, d.ui().changePhotoDateMenu, {0, 4}},
        {d.ui().changeMutiPhotoDateBtn, d.ui().changeMutiPhotoDateMenu, {0, 4}},
        {d.ui().editMetaDataLocalBtn,
         d.ui().editExifMenu,
         {0, d.ui().editMetaDataLocalBtn->height()}},
        {d.ui().viewExifBtn, d.ui().editExifMenu, {0, d.ui().viewExifBtn->height()}},
        {d.ui().remoMetaDataLocalBtn,
         d.ui().removeExifMenu,
         {0, d.ui().remoMetaDataLocalBtn->height()}},
    };
    for (const Case &c : cases) {
        // Forgets the menu of the previous round, so that a size of 1 means this press opened
        // exactly one.
        menus.clear();
        post("MybuttonMouseDown", c.button);
        ASSERT_EQ(menus.size(), 1) << c.button->objectName().toStdString();
        EXPECT_EQ(menus[0].menu, c.menu) << c.button->objectName().toStdString();
        EXPECT_EQ(menus[0].at, c.button->mapToGlobal(QPoint(0, c.button->height())) + c.offset)
            << c.button->objectName().toStdString();
    }
}

TEST_F(ButtonHandlersTest, CommandButtonsRunTheirCommandBetweenTheirPictures) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        const char *command;
        const char *during;
        const char *after;
    };
    // The "during" picture is the one showing while the command runs, and "after" is the one left
    // when the press has been handled. Only SaveMediaChangesBtn and starteditBtn change between
    // the two; the other buttons keep one picture throughout. The command names must match the
    // registered ones letter for letter, odd spellings included.
    const Case cases[] = {
        {d.ui().SaveMediaChangesBtn, "SaveMeidaFileChangesAction", "extractmetadown.png",
         "extractmetanom.png"},
        {d.ui().starteditBtn, "StartEditViewAction", "editdown.png", "editnom.png"},
        {d.ui().editBackBtn, "HideEditViewAction", "backdown.png", "backdown.png"},
        {d.ui().videoRenameBtn, "ShowRenameWindowAction", "renamebtn.png", "renamebtn.png"},
        {d.ui().deletePhotoBtn, "DeletePhotoAction", "delete.png", "delete.png"},
        {d.ui().writeXmpBtn, "BatchWriteXMPFileToVideoAction", "savechangenom.png",
         "savechangenom.png"},
        {d.ui().CancelXmpBtn, "CanelXMPMetadataToPhotosAction", "quickactnom.png",
         "quickactnom.png"},
        {d.ui().downloadPhotoBtn, "DownloadPhotoAction", "downloadphoto.png", "downloadphoto.png"},
        {d.ui().importEditPhotoBtn, "DownloadImportEditePhotoAction", "importphototoedit.png",
         "importphototoedit.png"},
        {d.ui().editTemplateBtn, "ExportTemplateDataToPlist", "templatedown.png",
         "templatedown.png"},
        {d.ui().editApplyBtn, "ClickApplyChangeAction", "applydown.png", "applydown.png"},
        {d.ui().localeditexifBtn, "StartEditViewAction", "editexifnom.png", "editexifnom.png"},
        {d.ui().addImgWaterMarkBtn, "OpenPhototoAddWaterMarkAction", "extractmetanom.png",
         "extractmetanom.png"},
    };
    for (const Case &c : cases) {
        QStringList seen;
        // Puts a recorder in place of the real command, so no window opens and no file is touched.
        // It holds a reference to this round's list, which is why StartEditViewAction, used by two
        // buttons in the table, is registered again for the second one.
        d.registerCommand(QString::fromLatin1(c.command),
                          [&](QAction *) { seen << c.button->imageName(); });
        post("MybuttonMouseDown", c.button);
        // Comparing the whole list checks two things at once: the command ran exactly once, and
        // the button already showed its "during" picture at that moment.
        EXPECT_EQ(seen, QStringList{QString::fromLatin1(c.during)}) << c.command;
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.after)) << c.command;
    }
}

TEST_F(ButtonHandlersTest,
       SourceSwitchSetsBothPicturesAndOpenDeviceWithoutACameraKeepsItsToolsOff) {
    AppDelegate &d = start();
    // Each press must set both pictures, its own to "down" and the other button's to "nom", so the
    // pair is checked in both directions.
    post("MybuttonMouseDown", d.ui().cameraphotoBtn);
    EXPECT_EQ(d.ui().cameraphotoBtn->imageName(), QStringLiteral("cameraphotodown.png"));
    EXPECT_EQ(d.ui().localphotoBtn->imageName(), QStringLiteral("localphotonom.png"));
    post("MybuttonMouseDown", d.ui().localphotoBtn);
    EXPECT_EQ(d.ui().localphotoBtn->imageName(), QStringLiteral("localphotodown.png"));
    EXPECT_EQ(d.ui().cameraphotoBtn->imageName(), QStringLiteral("cameraphotonom.png"));

    // Without a camera, Open Device says so on the Photos page and leaves the camera's tools
    // disabled.
    post("MybuttonMouseDown", d.ui().opendeviceBtn);
    for (PRButton *b :
         {d.ui().deletePhotoBtn, d.ui().downloadPhotoBtn, d.ui().viewExifBtn, d.ui().removeExifBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The message belongs in the device name label's tool tip; the general status line must not
    // mention the camera.
    EXPECT_EQ(d.ui().deviceNamelab->toolTip(), u"No camera is connected");
    EXPECT_FALSE(d.ui().statuslab->text().contains(u"camera"));

    bool opened = false;
    // Replaced only now, because the checks above need the built-in command to have run. The
    // second press then shows that the button reaches its action through the registered command.
    d.registerCommand(QStringLiteral("OpenDeviceAction"), [&](QAction *) { opened = true; });
    post("MybuttonMouseDown", d.ui().opendeviceBtn);
    EXPECT_TRUE(opened);
}

TEST_F(ButtonHandlersTest, HoverPicturesFollowTheirTable) {
    AppDelegate &d = start();
    struct Case {
        PRButton *button;
        const char *entered;
        const char *exited;
    };
    // Entering sets the first picture and leaving sets the second, whatever the button showed
    // before. For example, editBackBtn goes to backdown.png and then to backnom.png, although
    // pressing it leaves backdown.png.
    const Case cases[] = {
        {d.ui().editBackBtn, "backdown.png", "backnom.png"},
        {d.ui().editTemplateBtn, "templatedown.png", "templatenom.png"},
        {d.ui().editApplyBtn, "applydown.png", "applynom.png"},
        {d.ui().starteditBtn, "editdown.png", "editnom.png"},
        {d.ui().remoMetaDataLocalBtn, "quickactdown.png", "quickactnom.png"},
        {d.ui().SaveMediaChangesBtn, "savechangedown.png", "savechangenom.png"},
        {d.ui().extractMetaBtn, "extractmetadown.png", "extractmetanom.png"},
        {d.ui().convertAndCompressBtn, "extractmetadown.png", "extractmetanom.png"},
    };
    for (const Case &c : cases) {
        post("PRbuttonMouseEntered", c.button);
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.entered));
        post("PRbuttonMouseExited", c.button);
        EXPECT_EQ(c.button->imageName(), QString::fromLatin1(c.exited));
    }
    // This button has no hover pictures, so entering it must change nothing. Its current picture
    // is read first instead of being written into the test.
    const QString kept = d.ui().videoCompressBtn->imageName();
    post("PRbuttonMouseEntered", d.ui().videoCompressBtn);
    EXPECT_EQ(d.ui().videoCompressBtn->imageName(), kept);
}

TEST_F(ButtonHandlersTest, PictureButtonPostsItsNotificationsWithItselfAsObject) {
    AppDelegate &d = start();
    QStringList seen;
    // Declared after the list its callbacks write to, so it is destroyed first. That ends its
    // subscriptions to the shared centre, which lives on after this test, before the list goes
    // away.
    QObject observer;
    for (const char *name : {"MybuttonMouseDown", "PRbuttonMouseEntered", "PRbuttonMouseExited"})
        NotificationCenter::defaultCenter().addObserver(&observer, QString::fromLatin1(name),
                                                        [&](const Notification &n) {
                                                            // The subscription takes these notifications from
                                                            // all senders, so posts by other buttons are
                                                            // filtered out here. A post that carried the wrong
                                                            // object would be dropped too, and the final
                                                            // comparison would fail.
                                                            if (n.object == d.ui().videoRenameBtn)
                                                                seen << n.name;
                                                        });
    // Enter and leave events are built by hand, so the result does not depend on where the real
    // pointer is. sendEvent delivers them before it returns, which keeps the three notifications
    // in order.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(d.ui().videoRenameBtn, &enter);
    QTest::mousePress(d.ui().videoRenameBtn, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(d.ui().videoRenameBtn, &leave);
    EXPECT_EQ(seen,
              (QStringList{"PRbuttonMouseEntered", "MybuttonMouseDown", "PRbuttonMouseExited"}));
}
