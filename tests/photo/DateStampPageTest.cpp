// "Add Date Stamp" on the Photos page: the browser's selection, the preferences in force, the
// no-selection alert, and the status line's outcome.
#include "app/BatchStatus.h"
#include "app/PhotoBrowserModel.h"
#include "platform/image/ImageSource.h"
#include "tests/gui/GuiFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"
#include "ui/DropTargets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

using namespace photofixtures;

// Makes one black JPEG and one black PNG of 640 x 400 before each test, so a green pixel in a copy
// can only come from the stamp. The tests start the app, add both pictures, set or clear the
// browser's selection and then run the action by name. Its result is read from the storage
// location, the recorded alerts and the workspace's reveals.
class DateStampPage : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        image::initialize();
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        for (const char *name : {"first.jpg", "second.png"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                                       {QStringLiteral("-size"), QStringLiteral("640x400"),
                                        QStringLiteral("xc:black"), path})
                          .exitCode,
                      0);
            photos << path;
        }
    }
    QStringList photos;
};

TEST_F(DateStampPage, StampsTheSelectedPhotosWithThePreferencesInForce) {
    AppDelegate &d = start();
    d.addLocalPhotos(photos);
    // Row 1 is second.png, since the pictures are added in the order of photos. A first_date.jpg
    // would show that the selection was ignored.
    d.ui().localImageBrowserView->selectionModel()->select(d.photoListModel()->index(1),
                                                           QItemSelectionModel::ClearAndSelect);
    d.ui().postionBtn->setCurrentText(QStringLiteral("Upper right corner"));
    d.preferences().setFontColour(QColor(0, 255, 0));
    d.preferences().setFontSize(16);
    d.runCommand(QStringLiteral("AddDateOnPhotoAction"));

    EXPECT_TRUE(alerts.isEmpty());
    const QString output = QDir(d.storageLocation()).filePath(QStringLiteral("second_date.png"));
    ASSERT_TRUE(QFile::exists(output));
    EXPECT_FALSE(
        QFile::exists(QDir(d.storageLocation()).filePath(QStringLiteral("first_date.jpg"))));
    const QImage out(output);
    // Green pixels per quadrant: the lower half adds 2 and the right half adds 1, so (500, 20)
    // counts in green[1], the upper right, and (500, 300) in green[3].
    int green[4] = {};
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (out.pixelColor(x, y).green() > 128)
                ++green[(y >= 200 ? 2 : 0) + (x >= 320 ? 1 : 0)];
    EXPECT_GT(green[1], 30);
    EXPECT_EQ(green[0] + green[2] + green[3], 0);
    EXPECT_EQ(d.batchStatus()->lastRevealPath(), output);
    // last() needs a non-empty list, so the test has to stop here otherwise.
    ASSERT_FALSE(workspace->reveals().isEmpty());
    EXPECT_EQ(workspace->reveals().last().path, output);
}

TEST_F(DateStampPage, NothingSelectedShowsTheAlertAndWritesNothing) {
    AppDelegate &d = start();
    d.addLocalPhotos(photos);
    // Cleared explicitly, so the test does not depend on what adding photos leaves selected.
    d.ui().localImageBrowserView->selectionModel()->clearSelection();
    d.runCommand(QStringLiteral("AddDateOnPhotoAction"));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message, u"No Item has been selected");
    EXPECT_EQ(alerts[0].informative, u"Please select at least one item to process.");
    // Hidden files count too, so a staged file left under a dot name would fail the test.
    EXPECT_TRUE(QDir(d.storageLocation()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
