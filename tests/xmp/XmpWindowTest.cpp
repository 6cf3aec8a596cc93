// The import sheet: shown from its menu item, closed by Cancel, a run started by Write XMP and
// the folder chooser, the window restored at its end with the outcome in the status line and the
// last sidecar's copy shown in the file viewer.

#include "app/AppDelegate.h"
#include "app/BatchStatus.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/xmp/XmpFixtures.h"
#include "ui/PRButton.h"
#include "ui/PRCustomeWindow.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

namespace {

class XmpWindow : public GuiFixture {
protected:
    static void SetUpTestSuite() { image::initialize(); }
    AppDelegate &open() {
        AppDelegate &d = start();
        d.preferences().setStorageLocation(dir.filePath(u"store"_qs));
        QDir().mkpath(d.storageLocation());
        d.hooks.chooseXmpFolder = [this](QWidget *) {
            ++chooserShown;
            return xmpFolder;
        };
        d.ui().mainWindow->show();
        return d;
    }
    QAction *menuItem(AppDelegate &d) {
        for (QAction *action : d.ui().mainWindow->findChildren<QAction *>())
            if (action->data().toString() == u"Import XMP Sidecars\u2026"_qs)
                return action;
        return nullptr;
    }

    QString xmpFolder;
    int chooserShown = 0;
};

TEST_F(XmpWindow, TheMenuItemShowsTheSheetAndCancelClosesIt) {
    AppDelegate &d = open();
    QAction *item = menuItem(d);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(d.ui().writeXmpWindow->isVisible());
    EXPECT_TRUE(d.ui().writeXmpBtn->isVisible());
    EXPECT_FALSE(d.ui().writeXmpProcesser->isVisible());
    d.runCommand(u"CanelXMPMetadataToPhotosAction"_qs);
    EXPECT_FALSE(d.ui().writeXmpWindow->isVisible());
}

TEST_F(XmpWindow, CancelInTheChooserStartsNothing) {
    AppDelegate &d = open();
    d.runCommand(u"WriteXMPMetadataToPhotosAction"_qs);
    d.runCommand(u"BatchWriteXMPFileToVideoAction"_qs);
    EXPECT_EQ(chooserShown, 1);
    EXPECT_FALSE(d.isImportingXmp());
    EXPECT_FALSE(d.ui().writeXmpWindow->isVisible());
}

TEST_F(XmpWindow, ARunShowsItsProgressThenRestoresTheWindowAndShowsTheLastCopy) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    AppDelegate &d = open();
    xmpFolder = dir.filePath(u"sidecars"_qs);
    ASSERT_TRUE(xmptest::clipAt(xmpFolder + u"/day/clip.mp4"_qs));
    ASSERT_TRUE(
        xmptest::exiftoolSidecar(xmpFolder + u"/day/clip.xmp"_qs, {u"-XMP-dc:Title=Harbour"_qs}));
    ASSERT_TRUE(xmptest::writeFile(xmpFolder + u"/broken.xmp"_qs, "<rdf:RDF"));

    d.runCommand(u"WriteXMPMetadataToPhotosAction"_qs);
    d.runCommand(u"BatchWriteXMPFileToVideoAction"_qs);
    ASSERT_TRUE(d.isImportingXmp());
    EXPECT_TRUE(d.ui().writeXmpWindow->isVisible());
    EXPECT_FALSE(d.ui().writeXmpBtn->isVisible());
    EXPECT_FALSE(d.ui().CancelXmpBtn->isVisible());
    EXPECT_TRUE(d.ui().writeXmpProcesser->isVisible());

    QTRY_VERIFY_WITH_TIMEOUT(!d.isImportingXmp(), 60000);
    // The sheet is ended with its buttons back for the next run.
    EXPECT_FALSE(d.ui().writeXmpWindow->isVisible());
    EXPECT_TRUE(d.ui().writeXmpBtn->isVisibleTo(d.ui().writeXmpWindow));
    EXPECT_TRUE(d.ui().CancelXmpBtn->isVisibleTo(d.ui().writeXmpWindow));
    EXPECT_FALSE(d.ui().writeXmpProcesser->isVisibleTo(d.ui().writeXmpWindow));
    EXPECT_FALSE(d.xmpFolder().isEmpty());
    // One written, one failed: the status line counts both.
    EXPECT_TRUE(d.ui().statuslab->text().contains(u"1 of 2 written"_qs))
        << d.ui().statuslab->text().toStdString();
    ASSERT_EQ(d.batchStatus()->failures().size(), 1);
    EXPECT_TRUE(d.batchStatus()->failures().first().source.endsWith(u"broken.xmp"_qs));
    const QString copy = QDir(d.storageLocation()).filePath(u"day/clip.mp4"_qs);
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The folder of the last sidecar read is opened: its copy's folder when it was written,
    // else its own.
    const QString last = d.xmpFolder();
    if (last.endsWith(u"clip.xmp"_qs)) {
        ASSERT_FALSE(workspace->reveals().isEmpty());
        EXPECT_EQ(workspace->reveals().last().path, copy);
    } else {
        ASSERT_FALSE(workspace->openedUrls().isEmpty());
        EXPECT_EQ(workspace->openedUrls().last(), QUrl::fromLocalFile(xmpFolder));
    }
}

} // namespace
